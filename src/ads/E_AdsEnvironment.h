/*
 * Selects the development or production ad environment, with Development as zero.
 */
#pragma once

#include <cstdint>

namespace Tessory::Managers {

enum class E_AdsEnvironment : std::int32_t {
    Development = 0,
    Production = 1,
};

} // namespace Tessory::Managers

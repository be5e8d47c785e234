/*
 * Names the two directions a fade can take, as fixed integers.
 */
#pragma once

#include <cstdint>

namespace Tessory::Managers {

enum class E_FadeType : std::int32_t {
    FadeIn = 0,
    FadeOut = 1,
};

} // namespace Tessory::Managers

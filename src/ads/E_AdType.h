/*
 * Tells banner, interstitial and rewarded ads apart by fixed 32-bit values.
 */
#pragma once

#include <cstdint>

namespace Tessory::Managers {

enum class E_AdType : std::int32_t {
    banner = 0,
    interstitial = 1,
    rewarded = 2,
};

} // namespace Tessory::Managers

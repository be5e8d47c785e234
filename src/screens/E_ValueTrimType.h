#pragma once

#include <cstdint>

// How far a figure would be shortened ("1.2k"); kept beside Notation for the screens that
// may name it, though no formatting takes it.
enum class E_ValueTrimType : std::int32_t {
    None = 0,
    Over1k = 1,
    Over10k = 2,
    Over100k = 3,
    Over1M = 4,
};

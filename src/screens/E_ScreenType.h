#pragma once

#include <cstdint>

// A Full screen covers the display and switches off the screen beneath it; an Overlay (a
// pop-up) leaves it visible. None behaves as Overlay.
enum class E_ScreenType : std::int32_t {
    None = 0,
    Full = 1,
    Overlay = 2,
};

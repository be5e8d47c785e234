/*
 * Formats a colour as hex digits, clamping each channel before rounding, so 0.5 becomes 80.
 */
#include "platform/scene/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

std::string Color::Hex() const {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Nine characters and the terminator.
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", channel(r), channel(g), channel(b), channel(a));
    return text;
}

} // namespace engine

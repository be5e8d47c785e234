/*
 * A plain four-channel colour value that can be built from packed hex, tinted by multiplication
 * and blended channel by channel.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Vector.h"

namespace engine {

// Linear 0..1 channels, as the editor sets them.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    friend bool operator==(Color, Color) = default;

    // Red comes from bits 16 to 23. Higher bits are ignored, so alpha comes only from p_alpha.
    static Color FromHex(std::uint32_t p_rgb, float p_alpha = 1.0f) {
        return {((p_rgb >> 16) & 0xFF) / 255.0f, ((p_rgb >> 8) & 0xFF) / 255.0f, (p_rgb & 0xFF) / 255.0f,
                p_alpha};
    }
    Color WithAlpha(float p_alpha) const { return {r, g, b, p_alpha}; }
    // Alpha multiplies too: two half-transparent colours give 0.25.
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // "#RRGGBBAA", for dumps and tests.
    std::string Hex() const;
};

inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

} // namespace engine

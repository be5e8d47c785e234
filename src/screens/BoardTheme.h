#pragma once

#include <cstdint>

#include "platform/scene/Color.h"

namespace Tessory::Managers {

// The board's dark theme. Green and amber differ in lightness as well as hue (relative
// luminance about 0.18 against 0.51), so players who cannot tell the hues apart still see
// two states; amber boxes also carry dark letters where green ones carry white letters.
struct BoardTheme {
    static constexpr std::uint32_t BACKGROUND = 0x121213;
    static constexpr std::uint32_t EMPTY_BORDER = 0x3A3A3C;
    static constexpr std::uint32_t BOX_FILL = 0x121213;
    static constexpr std::uint32_t NOT_IN_WORD = 0x3A3A3C;
    static constexpr std::uint32_t INCORRECT_SPOT = 0xF0B400;
    static constexpr std::uint32_t CORRECT_SPOT = 0x2A8541;
    static constexpr std::uint32_t LIGHT_LETTER = 0xF8F8F8;
    static constexpr std::uint32_t DARK_LETTER = 0x141414;
    // Dark enough for white letters at 4.5:1 and more, and still lighter than a used key.
    static constexpr std::uint32_t KEY_BASE = 0x6E7073;
    static constexpr std::uint32_t BUTTON = 0x565758;
    static constexpr std::uint32_t NOT_A_WORD = 0xB3412E;
    // The high-contrast palette's right place and elsewhere.
    static constexpr std::uint32_t HIGH_CONTRAST_CORRECT = 0xF5793A;
    static constexpr std::uint32_t HIGH_CONTRAST_PRESENT = 0x85C0F9;

    static engine::Color Of(std::uint32_t p_rgb, float p_alpha = 1.0f) {
        return engine::Color::FromHex(p_rgb, p_alpha);
    }

    // WCAG relative luminance of an sRGB colour.
    static double RelativeLuminance(std::uint32_t p_rgb);
    // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
    static double ContrastRatio(std::uint32_t p_a, std::uint32_t p_b);
};

} // namespace Tessory::Managers

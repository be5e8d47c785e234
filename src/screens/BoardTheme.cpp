/*
 * Measures how well two 0xRRGGBB colours stand apart, from the weighted, linearised luminance of
 * each.
 */
#include "screens/BoardTheme.h"

#include <algorithm>
#include <cmath>

namespace Tessory::Managers {

double BoardTheme::RelativeLuminance(std::uint32_t p_rgb) {
    const auto channel = [](std::uint32_t p_value) {
        const double c = static_cast<double>(p_value & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The mask in channel drops the higher bits that a shift leaves: 0x2A8541 >> 8 is 0x2A85, read
    // as 0x85.
    return 0.2126 * channel(p_rgb >> 16) + 0.7152 * channel(p_rgb >> 8) + 0.0722 * channel(p_rgb);
}

double BoardTheme::ContrastRatio(std::uint32_t p_a, std::uint32_t p_b) {
    const double a = RelativeLuminance(p_a);
    const double b = RelativeLuminance(p_b);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace Tessory::Managers

#include "platform/sdk/AdSize.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"

namespace engine {
namespace {
// Phones are about 360 dp wide; a desktop window has no density of its own.
constexpr float REFERENCE_WIDTH_DP = 360.0f;
} // namespace

float AdSize::DensityScale() {
    return std::max(1.0f, static_cast<float>(Screen::width) / REFERENCE_WIDTH_DP);
}

AdSize AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int p_width) {
    const float density = DensityScale();
    const int screenWidthDp = static_cast<int>(std::lround(static_cast<float>(Screen::width) / density));
    const int screenHeightDp = static_cast<int>(std::lround(static_cast<float>(Screen::height) / density));
    const int width = p_width == FullWidth || p_width <= 0 ? screenWidthDp : std::min(p_width, screenWidthDp);
    // Banners keep the 320x50 proportion as they widen, within the height limits.
    const int cap = std::max(50, std::min(90, static_cast<int>(screenHeightDp * 0.15f)));
    const int height = std::clamp(static_cast<int>(std::lround(width * 50.0f / 320.0f)), 50, cap);
    return {width, height, true};
}

} // namespace engine

#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/RectTransform.h"
#include "platform/ui/Screen.h"

namespace engine {

Vec2 CanvasScaler::CanvasSize(int p_pixelWidth, int p_pixelHeight, Vec2 p_reference) {
    if (p_pixelWidth <= 0 || p_pixelHeight <= 0 || p_reference.x <= 0 || p_reference.y <= 0) {
        return p_reference;
    }
    const float aspect = static_cast<float>(p_pixelHeight) / static_cast<float>(p_pixelWidth);
    const float minAspect = p_reference.y / p_reference.x;
    const float height = p_reference.x * std::clamp(aspect, minAspect, std::max(minAspect, MAX_ASPECT));
    // Whole canvas units: a fraction would only blur edges that line up with the bottom.
    return {p_reference.x, std::round(height)};
}

Letterbox CanvasScaler::FollowOutput(int p_pixelWidth, int p_pixelHeight) {
    const Vec2 canvas = CanvasSize(p_pixelWidth, p_pixelHeight);
    RectTransform::s_rootRect = {0, 0, canvas.x, canvas.y};
    const Letterbox box = Letterbox::Fit(p_pixelWidth, p_pixelHeight, canvas);
    // The game sees the canvas area as its screen; the bars are not part of it.
    Screen::SetSize(static_cast<int>(std::lround(box.PixelWidth())),
                    static_cast<int>(std::lround(box.PixelHeight())));
    return box;
}

void CanvasScaler::Reset() {
    RectTransform::s_rootRect = {0, 0, REFERENCE.x, REFERENCE.y};
    Screen::SetSize(static_cast<int>(REFERENCE.x), static_cast<int>(REFERENCE.y));
}

} // namespace engine

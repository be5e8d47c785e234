/*
 * Computes the centred, uniform scaling of the canvas into the output once in Fit, then converts
 * points and rectangles between the two through the stored scale and offsets.
 */
#include "platform/scene/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox Letterbox::Fit(int p_pixelWidth, int p_pixelHeight, Vec2 p_reference) {
    Letterbox box;
    box.reference = p_reference;
    // Scale 0 marks a box with no usable area; ToCanvas tests for it before dividing.
    if (p_pixelWidth <= 0 || p_pixelHeight <= 0 || p_reference.x <= 0 || p_reference.y <= 0) {
        box.scale = 0;
        return box;
    }
    // The tighter axis decides: 1080x1920 in 1920x1080 pixels gives min(1.78, 0.5625) = 0.5625, so
    // offsetX is 656.25 and offsetY 0.
    box.scale = std::min(static_cast<float>(p_pixelWidth) / p_reference.x,
                         static_cast<float>(p_pixelHeight) / p_reference.y);
    box.offsetX = (static_cast<float>(p_pixelWidth) - p_reference.x * box.scale) / 2;
    box.offsetY = (static_cast<float>(p_pixelHeight) - p_reference.y * box.scale) / 2;
    return box;
}

Vec2 Letterbox::ToCanvas(Vec2 p_pixel) const {
    if (scale <= 0) {
        // Lies outside the canvas, whose coordinates start at 0.
        return {-1, -1};
    }
    return {(p_pixel.x - offsetX) / scale, reference.y - (p_pixel.y - offsetY) / scale};
}

Vec2 Letterbox::WindowToCanvas(Vec2 p_window, Vec2 p_windowSize, Vec2 p_drawableSize) const {
    const float sx = p_windowSize.x > 0 ? p_drawableSize.x / p_windowSize.x : 1;
    const float sy = p_windowSize.y > 0 ? p_drawableSize.y / p_windowSize.y : 1;
    return ToCanvas({p_window.x * sx, p_window.y * sy});
}

Rect Letterbox::ToPixelRect(const Rect& p_canvas) const {
    // With y up, the top edge is y + height.
    const Vec2 topLeft = ToPixels({p_canvas.x, p_canvas.y + p_canvas.height});
    return {topLeft.x, topLeft.y, p_canvas.width * scale, p_canvas.height * scale};
}

} // namespace engine

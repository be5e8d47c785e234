#pragma once

#include "platform/scene/Affine.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Vector.h"

namespace engine {

// Fits the reference canvas (y up) into an output of pixels (y down), as large as it goes
// while keeping its shape; the rest of the output is bars.
struct Letterbox {
    float scale = 1;   // pixels per canvas unit
    float offsetX = 0; // left edge of the canvas, in pixels
    float offsetY = 0; // top edge of the canvas, in pixels
    Vec2 reference{1080, 1920};

    static Letterbox Fit(int p_pixelWidth, int p_pixelHeight, Vec2 p_reference);

    // The canvas area in output pixels (x, y of the top-left corner, y down).
    float PixelWidth() const { return reference.x * scale; }
    float PixelHeight() const { return reference.y * scale; }

    Affine CanvasToPixels() const { return {scale, 0, offsetX, 0, -scale, offsetY + reference.y * scale}; }
    Vec2 ToPixels(Vec2 p_canvas) const { return CanvasToPixels().Apply(p_canvas); }
    Vec2 ToCanvas(Vec2 p_pixel) const;
    // The canvas point under a window position given in window points, when the window's
    // drawable has a different pixel density (high-DPI displays).
    Vec2 WindowToCanvas(Vec2 p_window, Vec2 p_windowSize, Vec2 p_drawableSize) const;
    // A canvas rectangle as an output rectangle (x, y top-left, y down).
    Rect ToPixelRect(const Rect& p_canvas) const;
};

} // namespace engine

#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Shape { Rectangle, RoundedRectangle, Circle, Sprite };

    Shape shape = Shape::Rectangle;
    // Rounded rectangles: corner radius in canvas units (clamped to half the short side).
    float cornerRadius = 24;
    // Sprites: a PNG under the assets' sprites/ folder, tinted by the colour.
    std::string sprite;
    bool preserveAspect = true;
    // 0..1: a horizontal fill from the left, for bars.
    float fillAmount = 1;
};

} // namespace engine

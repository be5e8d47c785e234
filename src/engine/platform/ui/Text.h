#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// A label in the game's font (DejaVu Sans Bold), UTF-8.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 48; // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;
    // Shrinks the font until the text fits the rectangle's width.
    bool bestFit = true;
};

} // namespace engine

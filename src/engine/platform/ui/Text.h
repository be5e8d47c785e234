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
    // Shrinks the font until the text fits inside the margins and the rectangle's height.
    bool bestFit = true;
    // Kept free inside the left and right edges, in canvas units; below 0, a share of the
    // font size (AUTO_MARGIN), so that a caption never touches the edges of its button.
    float margin = -1;
    static constexpr float AUTO_MARGIN = 0.35f;

    // The margin in canvas units for a rectangle p_width wide. An automatic one takes at
    // most a tenth of the width on each side: narrow keys keep their letters' size.
    float MarginFor(float p_width) const {
        if (margin >= 0) {
            return margin < p_width / 2 ? margin : p_width / 2;
        }
        const float wanted = AUTO_MARGIN * fontSize;
        return wanted < p_width / 10 ? wanted : p_width / 10;
    }
};

} // namespace engine

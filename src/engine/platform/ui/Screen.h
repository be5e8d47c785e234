#pragma once

#include "platform/scene/RectTransform.h"

namespace engine {

// The display as the game sees it, in pixels, y up from the bottom-left corner.
class Screen {
public:
    static inline int width = 1080;
    static inline int height = 1920;
    // The part of the display not covered by notches and rounded corners.
    static inline Rect safeArea{0, 0, 1080, 1920};

    static void SetSize(int p_width, int p_height) {
        width = p_width;
        height = p_height;
        safeArea = {0, 0, static_cast<float>(p_width), static_cast<float>(p_height)};
    }
};

} // namespace engine

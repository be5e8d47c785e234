#pragma once

#include "platform/scene/Color.h"
#include "platform/scene/Component.h"

namespace engine {

// Something drawn: an image or a label. Colour alpha multiplies with the fade groups above.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    // The cross-fade tint that controls such as buttons apply on top of the colour.
    Color tint{1, 1, 1, 1};
    Color DrawnColor() const { return color * tint; }
    // Takes the pointer when hit.
    bool raycastTarget = true;
};

} // namespace engine

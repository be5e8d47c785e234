#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Vector.h"

namespace engine {

// Scales a canvas of the reference resolution into the window, letterboxed.
class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
};

} // namespace engine

#pragma once

#include "platform/scene/Component.h"

namespace engine {

// A root of drawing and input: its object and everything below it draw together, canvases
// by sort order (higher on top). A canvas nested below another one draws on its own.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

} // namespace engine

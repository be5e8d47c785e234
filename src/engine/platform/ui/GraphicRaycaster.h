#pragma once

#include "platform/scene/Component.h"

namespace engine {

// The input blocker of a canvas: while disabled, nothing on the canvas takes the pointer.
class GraphicRaycaster : public Component {};

} // namespace engine

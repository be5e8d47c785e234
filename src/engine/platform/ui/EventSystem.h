#pragma once

#include <functional>

#include "platform/scene/Vector.h"

namespace engine {

class GameObject;

// Pointer input in canvas units (reference resolution, y up). The pointer goes to the
// top-most hit that is active, whose canvas and input blocker are enabled and whose fade
// groups all block raycasts; events bubble up to the nearest object with a handler.
class EventSystem {
public:
    static GameObject* Raycast(Vec2 p_point);
    static void PointerDown(Vec2 p_point);
    static void PointerUp(Vec2 p_point);
    // Down and up at the centre of the object, as a finger would tap it.
    static void Tap(const GameObject& p_object);

    static void Reset();
};

} // namespace engine

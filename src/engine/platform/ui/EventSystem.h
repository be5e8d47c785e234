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

    // Full-screen content drawn over every canvas (ads) takes the pointer first: return true
    // to swallow the event.
    static inline std::function<bool(Vec2 p_point, bool p_down)> overlay;
    // Whether that content is on screen now: physical keys press nothing while it is.
    static inline std::function<bool()> overlayShown;

    static void Reset();
};

} // namespace engine

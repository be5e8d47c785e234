#pragma once

#include <functional>

#include "platform/scene/Affine.h"
#include "platform/scene/RectTransform.h"

namespace engine {

class Canvas;
class GameObject;

// One object as drawing and dumps see it: where it is on the canvas, how it is turned and
// how opaque its fade groups leave it.
struct UiNode {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    // Canvas units, y up, with every scale above applied and before any rotation.
    Rect rect;
    Vec2 scale{1, 1};
    // Rotations of this object and every parent, about their pivots; identity when none.
    Affine rotation;
    // Product of the fade groups above, this object's included.
    float groupAlpha = 1;
};

// Walks the visible user-interface tree in draw order: canvases by sort order, then every
// active object under each (parents before children, nested canvases on their own). Computes
// rectangles, rotations and alphas top-down, so a walk costs one visit per object.
class UiWalk {
public:
    static void Visit(const std::function<void(const UiNode&)>& p_visitor);
    // The node of one object, computed from the root (for tests and one-off queries).
    static UiNode NodeOf(GameObject& p_object);
};

} // namespace engine

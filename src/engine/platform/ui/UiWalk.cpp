/*
 * Works out where each object lands by handing the parent's placement down the tree. Child derives
 * one node from its parent's, VisitBelow recurses with the result, and FromRoot repeats the same
 * step along a single chain of ancestors. Visit begins each canvas with FromRoot, because a nested
 * canvas still inherits position, scale, rotation and alpha from the objects above it.
 */
#include "platform/ui/UiWalk.h"

#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTraversal.h"

namespace engine {
namespace {
// A node plus the unscaled size its children lay out in.
struct Placed {
    UiNode node;
    Vec2 size;
};

// A missing or disabled group counts as 1, which leaves the product unchanged; groups of 0.5 and
// 0.5 multiply to 0.25.
float OwnGroupAlpha(const GameObject& p_object) {
    auto* group = p_object.GetComponent<CanvasGroup>();
    return group != nullptr && group->enabled ? group->alpha : 1.0f;
}

Placed Root() {
    Placed root;
    root.node.rect = RectTransform::s_rootRect;
    root.size = {RectTransform::s_rootRect.width, RectTransform::s_rootRect.height};
    return root;
}

Placed Child(const Placed& p_parent, GameObject& p_object) {
    const RectTransform& rt = p_object.Rect();
    Placed placed;
    placed.node.object = &p_object;
    placed.node.canvas = p_parent.node.canvas;
    placed.node.rect = rt.PlaceInParent(p_parent.node.rect, p_parent.size, p_parent.node.scale);
    // Measured against the parent's unscaled size, so that scale reaches the children only through
    // node.scale and is not counted twice.
    placed.size = rt.LocalRect({0, 0, p_parent.size.x, p_parent.size.y}).Size();
    placed.node.scale = {p_parent.node.scale.x * rt.localScale.x, p_parent.node.scale.y * rt.localScale.y};
    placed.node.rotation = p_parent.node.rotation;
    if (rt.rotationZ != 0) {
        const Rect& r = placed.node.rect;
        // The pivot is a point of the unrotated rectangle: x 100, width 50 and pivot.x 0.5 put it
        // at 125.
        const Vec2 pivot{r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y};
        placed.node.rotation = p_parent.node.rotation * Affine::Rotation(rt.rotationZ, pivot);
    }
    placed.node.groupAlpha = p_parent.node.groupAlpha * OwnGroupAlpha(p_object);
    return placed;
}

Placed FromRoot(GameObject& p_object) {
    std::vector<GameObject*> chain;
    for (GameObject* o = &p_object; o != nullptr; o = o->Parent()) {
        chain.push_back(o);
    }
    Placed placed = Root();
    // Walked from the topmost ancestor down, since Child needs the finished placement of the
    // parent.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        placed = Child(placed, **it);
    }
    return placed;
}

void VisitBelow(const Placed& p_parent, const std::function<void(const UiNode&)>& p_visitor) {
    for (const auto& child : p_parent.node.object->Children()) {
        GameObject& object = *child;
        // Same rules as UiTraversal::ObjectsInOrder, so drawing and input agree.
        if (!object.ActiveSelf() || object.IsDestroyed() || object.GetComponent<Canvas>() != nullptr) {
            continue;
        }
        const Placed placed = Child(p_parent, object);
        p_visitor(placed.node);
        VisitBelow(placed, p_visitor);
    }
}
} // namespace

void UiWalk::Visit(const std::function<void(const UiNode&)>& p_visitor) {
    for (Canvas* canvas : UiTraversal::CanvasesInOrder()) {
        Placed placed = FromRoot(canvas->gameObject());
        // Must be set before VisitBelow, because Child copies the canvas from the parent node.
        placed.node.canvas = canvas;
        p_visitor(placed.node);
        VisitBelow(placed, p_visitor);
    }
}

// The canvas of this node stays null: Root sets none and Child only passes it on.
UiNode UiWalk::NodeOf(GameObject& p_object) {
    return FromRoot(p_object).node;
}

} // namespace engine

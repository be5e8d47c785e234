/*
 * Turns anchors, pivot, offset and size into rectangles, first in the parent's unscaled space and
 * then in canvas space. LocalRect does the anchor arithmetic, PlaceInParent adds one level of
 * scale, and CanvasRect repeats that step from the root down to the owner. Results are not cached,
 * so a query walks the parent links again and sees the current field values. World positions go
 * through the canvas pivot, and setting one changes nothing but anchoredPosition.
 */
#include "platform/scene/RectTransform.h"

#include "platform/scene/GameObject.h"

namespace engine {

Rect RectTransform::LocalRect(const Rect& p_parentRect) const {
    const float minX = p_parentRect.x + p_parentRect.width * anchorMin.x;
    const float maxX = p_parentRect.x + p_parentRect.width * anchorMax.x;
    const float minY = p_parentRect.y + p_parentRect.height * anchorMin.y;
    const float maxY = p_parentRect.y + p_parentRect.height * anchorMax.y;
    // sizeDelta is added to the span between the anchors, so it is the full size when the anchors
    // coincide. The default box in a 1080 by 1920 parent has a span of 0, a width of 100 and its
    // pivot at 540, which gives x = 490.
    const float width = (maxX - minX) + sizeDelta.x;
    const float height = (maxY - minY) + sizeDelta.y;
    // The anchored position is measured from the anchors' reference point to the pivot.
    const float refX = minX + (maxX - minX) * pivot.x;
    const float refY = minY + (maxY - minY) * pivot.y;
    const float pivotX = refX + anchoredPosition.x;
    const float pivotY = refY + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

Rect RectTransform::CanvasRect() const {
    // Build the chain from the root down, then apply layout and scale level by level.
    const GameObject* chain[64];
    int depth = 0;
    for (const GameObject* o = &_owner; o != nullptr && depth < 64; o = o->Parent()) {
        chain[depth++] = o;
    }
    Rect parentRect = s_rootRect;                         // in canvas space, already scaled
    Vec2 parentSize{s_rootRect.width, s_rootRect.height}; // the same before scaling
    Vec2 parentScale{1, 1};
    Rect result = parentRect;
    for (int i = depth - 1; i >= 0; --i) {
        const RectTransform& rt = chain[i]->Rect();
        result = rt.PlaceInParent(parentRect, parentSize, parentScale);
        parentRect = result;
        parentSize = rt.LocalRect({0, 0, parentSize.x, parentSize.y}).Size();
        // Multiplied in after this level is placed, because PlaceInParent applies the object's own
        // scale itself.
        parentScale = {parentScale.x * rt.localScale.x, parentScale.y * rt.localScale.y};
    }
    return result;
}

Rect RectTransform::PlaceInParent(const Rect& p_parentCanvasRect, Vec2 p_parentSize,
                                  Vec2 p_parentScale) const {
    // Lay out in the parent's unscaled space, then map into canvas space. The unscaled size
    // is carried along rather than divided back out, so a parent at scale 0 stays finite.
    const Rect local = LocalRect({0, 0, p_parentSize.x, p_parentSize.y});
    const Vec2 pivotLocal{local.x + local.width * pivot.x, local.y + local.height * pivot.y};
    // With a parent at scale 0.5 and canvas x = 270, a local pivot of 540 lands at 270 + 540 * 0.5
    // = 540. A width of 100 then becomes 50, so a centred pivot gives x = 515.
    const Vec2 pivotCanvas{p_parentCanvasRect.x + pivotLocal.x * p_parentScale.x,
                           p_parentCanvasRect.y + pivotLocal.y * p_parentScale.y};
    const Vec2 scale{p_parentScale.x * localScale.x, p_parentScale.y * localScale.y};
    return {pivotCanvas.x - local.width * pivot.x * scale.x, pivotCanvas.y - local.height * pivot.y * scale.y,
            local.width * scale.x, local.height * scale.y};
}

Vec2 RectTransform::UnscaledSize() const {
    const GameObject* parent = _owner.Parent();
    if (parent == nullptr) {
        return LocalRect(s_rootRect).Size();
    }
    const Vec2 parentSize = parent->Rect().UnscaledSize();
    return LocalRect(Rect{0, 0, parentSize.x, parentSize.y}).Size();
}

Vec2 RectTransform::CanvasScale() const {
    Vec2 scale{1, 1};
    for (const GameObject* o = &_owner; o != nullptr; o = o->Parent()) {
        scale.x *= o->Rect().localScale.x;
        scale.y *= o->Rect().localScale.y;
    }
    return scale;
}

Vec2 RectTransform::CanvasPivot() const {
    const Rect r = CanvasRect();
    return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

Vec3 RectTransform::WorldPosition() const {
    const Vec2 p = CanvasPivot();
    return {p.x / 100.0f, p.y / 100.0f, 0};
}

void RectTransform::SetWorldPosition(Vec3 p_world) {
    const Vec2 current = CanvasPivot();
    const Vec2 wanted{p_world.x * 100.0f, p_world.y * 100.0f};
    Vec2 parentScale{1, 1};
    if (_owner.Parent() != nullptr) {
        parentScale = _owner.Parent()->Rect().CanvasScale();
    }
    // No offset can move the pivot along an axis the parents scale to 0, so the layout stays
    // unchanged instead of being divided by zero.
    if (parentScale.x == 0 || parentScale.y == 0) {
        return;
    }
    // The offset is in the parent's unscaled units: under a scale of 0.5, a move of 10 canvas
    // units adds 20.
    anchoredPosition.x += (wanted.x - current.x) / parentScale.x;
    anchoredPosition.y += (wanted.y - current.y) / parentScale.y;
}

void RectTransform::Stretch(float p_inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0, 0};
    // The inset counts on both sides: 20 gives -40, so a 1080 wide parent yields a width of 1040
    // starting at 20.
    sizeDelta = {-2 * p_inset, -2 * p_inset};
}

// The pivot is kept, so p_position is the distance from the anchor to whatever pivot is already
// set.
void RectTransform::Place(Vec2 p_anchor, Vec2 p_position, Vec2 p_size) {
    anchorMin = p_anchor;
    anchorMax = p_anchor;
    anchoredPosition = p_position;
    sizeDelta = p_size;
}

} // namespace engine

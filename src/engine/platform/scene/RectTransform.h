#pragma once

#include "platform/scene/Vector.h"

namespace engine {

class GameObject;

// An axis-aligned rectangle in canvas units, y up, laid out inside its parent's rectangle.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(Vec2 p_point) const {
        return p_point.x >= x && p_point.x <= x + width && p_point.y >= y && p_point.y <= y + height;
    }
};

// Placement of an object inside its parent, as the editor sets it.
class RectTransform {
public:
    explicit RectTransform(GameObject& p_owner) : _owner(p_owner) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};
    float rotationZ = 0; // degrees, counter-clockwise

    GameObject& gameObject() const { return _owner; }

    // The rectangle before this object's own scale, in its parent's local space.
    Rect LocalRect(const Rect& p_parentRect) const;
    // The rectangle in canvas space, with the scales of every parent applied around pivots.
    Rect CanvasRect() const;
    // Width and height laid out in the parent, before any scale.
    Vec2 UnscaledSize() const;
    // One step of CanvasRect: this object's canvas rectangle inside a parent whose canvas
    // rectangle, unscaled size and accumulated scale are given.
    Rect PlaceInParent(const Rect& p_parentCanvasRect, Vec2 p_parentSize, Vec2 p_parentScale) const;
    // Product of the scales from the canvas root down to this object, this one included.
    Vec2 CanvasScale() const;
    // The pivot's point in canvas space; one world unit is 100 canvas units.
    Vec2 CanvasPivot() const;
    Vec3 WorldPosition() const;
    // Moves the object so that its pivot lands on p_world (world units), keeping the layout.
    void SetWorldPosition(Vec3 p_world);

    // Shortcuts the editor uses: stretch to fill the parent, or a fixed box at an anchor.
    void Stretch(float p_inset = 0);
    void Place(Vec2 p_anchor, Vec2 p_position, Vec2 p_size);

    // The canvas root's rectangle (the reference resolution) when the object has no parent.
    static inline Rect s_rootRect{0, 0, 1080, 1920};

private:
    GameObject& _owner;
};

} // namespace engine

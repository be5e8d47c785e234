#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Affine.h"
#include "platform/scene/Color.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {

class GameObject;

// One thing to draw, resolved from the tree: where, how turned, which colour with the fade
// groups applied. Resolution-free (canvas units); the renderer maps it to pixels.
struct DrawItem {
    enum class Kind : std::uint8_t { Shape, Sprite, Label };

    Kind kind = Kind::Shape;
    Image::Shape shape = Image::Shape::Rectangle;
    Rect rect;              // canvas units, y up, before rotation
    Affine rotation;        // canvas to canvas
    Color color;            // alpha includes the fade groups
    float cornerRadius = 0; // canvas units, scale applied
    float fillAmount = 1;
    bool preserveAspect = true;
    std::string sprite;
    std::string text;
    float fontSize = 0; // canvas units, before scale
    float scale = 1;    // inherited vertical scale, for the text's pixel size
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bestFit = true;
    float margin = 0;                   // labels: canvas units kept free inside the left and right edges
    const GameObject* source = nullptr; // not part of the hash
};

// Everything one frame would draw, in order. Two equal hashes mean an unchanged frame.
class DrawList {
public:
    // Walks the canvases; items that would draw nothing (alpha 0, empty) are left out.
    static DrawList Build();

    std::vector<DrawItem>& Items() { return _items; }
    const std::vector<DrawItem>& Items() const { return _items; }
    bool Empty() const { return _items.empty(); }
    std::uint64_t Hash() const;

private:
    std::vector<DrawItem> _items;
};

} // namespace engine

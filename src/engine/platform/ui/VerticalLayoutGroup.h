#pragma once

#include "platform/scene/Component.h"

namespace engine {

// Stacks the active children from the top, centred horizontally, while enabled. Child
// heights are their size deltas; the gap between them is `spacing`.
class VerticalLayoutGroup : public Component {
public:
    float spacing = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    // Spread the children over the whole height instead of packing them at the top.
    bool distribute = false;

    void Arrange();

private:
    void Update() override { Arrange(); }
};

} // namespace engine

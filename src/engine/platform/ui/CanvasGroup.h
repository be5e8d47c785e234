#pragma once

#include "platform/scene/Component.h"

namespace engine {

// A fade group: its alpha multiplies into everything below it, and it can stop taps or
// controls for the whole subtree. Nested groups multiply.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;

    static bool BlocksRaycasts(const GameObject& p_object);
    static bool Interactable(const GameObject& p_object);
};

} // namespace engine

#include "screens/ScaleToFit.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace Tessory::Managers {

void ScaleToFit::Fit() {
    engine::GameObject* parent = gameObject().Parent();
    engine::RectTransform& rect = gameObject().Rect();
    if (parent == nullptr || rect.sizeDelta.x <= 0 || rect.sizeDelta.y <= 0) {
        return;
    }
    const engine::Rect room = parent->Rect().CanvasRect();
    const engine::Vec2 parentScale = parent->Rect().CanvasScale();
    if (parentScale.x <= 0 || parentScale.y <= 0) {
        return; // a parent shrunk to nothing says nothing about the room
    }
    const float scale = std::clamp(std::min(room.width / parentScale.x / rect.sizeDelta.x,
                                            room.height / parentScale.y / rect.sizeDelta.y),
                                   0.0f, 1.0f);
    if (rect.localScale.x != scale || rect.localScale.y != scale) {
        rect.localScale = {scale, scale, 1};
    }
}

} // namespace Tessory::Managers

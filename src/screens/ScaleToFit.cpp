#include "screens/ScaleToFit.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/ui/VerticalLayoutGroup.h"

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
    if (minHeight > 0) {
        const float widthScale = std::clamp(room.width / parentScale.x / rect.sizeDelta.x, 0.0f, 1.0f);
        const float height =
            widthScale > 0 ? std::max(minHeight, room.height / parentScale.y / widthScale) : minHeight;
        if (rect.sizeDelta.y != height) {
            rect.sizeDelta.y = height;
            // NOTE: a column's layout runs only while its screen opens, when the content may
            // still be off; a column that changed height is arranged again here.
            if (auto* layout = gameObject().GetComponent<engine::VerticalLayoutGroup>()) {
                layout->Arrange();
            }
        }
    }
    const float scale = std::clamp(std::min(room.width / parentScale.x / rect.sizeDelta.x,
                                            room.height / parentScale.y / rect.sizeDelta.y),
                                   0.0f, 1.0f);
    if (rect.localScale.x != scale || rect.localScale.y != scale) {
        rect.localScale = {scale, scale, 1};
    }
}

} // namespace Tessory::Managers

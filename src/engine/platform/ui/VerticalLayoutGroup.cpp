/*
 * Stacks the active children on each Update, overwriting their anchors and vertical position but
 * keeping their x.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include <vector>

#include "platform/scene/GameObject.h"

namespace engine {

void VerticalLayoutGroup::Arrange() {
    GameObject& self = gameObject();
    std::vector<GameObject*> children;
    float total = 0;
    for (const auto& child : self.Children()) {
        if (child->ActiveSelf()) {
            children.push_back(child.get());
            total += child->Rect().sizeDelta.y;
        }
    }
    if (children.empty()) {
        return;
    }
    const float inner = self.Rect().UnscaledSize().y - paddingTop - paddingBottom;
    float gap = spacing;
    if (distribute && children.size() > 1) {
        // Replaces spacing: inner 300 with three children totalling 180 gives 60. Children taller
        // than inner give a negative gap and overlap.
        gap = (inner - total) / static_cast<float>(children.size() - 1);
    }
    // Children are anchored at the top centre and placed by their pivots.
    float y = -paddingTop;
    for (GameObject* child : children) {
        RectTransform& rt = child->Rect();
        const float height = rt.sizeDelta.y;
        rt.anchorMin = {0.5f, 1};
        rt.anchorMax = {0.5f, 1};
        // y is the child's top edge, and the pivot lies below it: top -10, height 40 and pivot.y
        // 0.5 give -30.
        rt.anchoredPosition = {rt.anchoredPosition.x, y - height * (1 - rt.pivot.y)};
        y -= height + gap;
    }
}

} // namespace engine

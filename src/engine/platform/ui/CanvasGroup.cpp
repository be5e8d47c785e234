/*
 * Answers whether an object may take taps or be used by walking from the object itself up to its
 * root. One enabled group that refuses is enough, and a nearer group cannot override it.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/scene/GameObject.h"

namespace engine {

bool CanvasGroup::BlocksRaycasts(const GameObject& p_object) {
    for (const GameObject* o = &p_object; o != nullptr; o = o->Parent()) {
        if (auto* group = o->GetComponent<CanvasGroup>();
            group != nullptr && group->enabled && !group->blocksRaycasts) {
            return false;
        }
    }
    return true;
}

bool CanvasGroup::Interactable(const GameObject& p_object) {
    for (const GameObject* o = &p_object; o != nullptr; o = o->Parent()) {
        if (auto* group = o->GetComponent<CanvasGroup>();
            group != nullptr && group->enabled && !group->interactable) {
            return false;
        }
    }
    // Also the result when there are no groups at all.
    return true;
}

} // namespace engine

#include "core/KeyboardManager.h"

namespace Tessory::Managers {

void KeyboardManager::KeyPressed(E_KeyCode p_KeyCode) {
    if (OnKeyPressed.Count() > 0) {
        OnKeyPressed.Raise(p_KeyCode);
    }
}

void KeyboardManager::Awake() {
    s_instance = this;
}

void KeyboardManager::OnDestroy() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

} // namespace Tessory::Managers

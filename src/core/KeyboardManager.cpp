/*
 * Passes the code of a pressed key on to the subscribers of one static event.
 */
#include "core/KeyboardManager.h"

namespace Tessory::Managers {

void KeyboardManager::KeyPressed(E_KeyCode p_KeyCode) {
    OnKeyPressed.Raise(p_KeyCode);
}

void KeyboardManager::Awake() {
    ClaimInstance(this);
}

void KeyboardManager::OnDestroy() {
    ReleaseInstance();
}

} // namespace Tessory::Managers

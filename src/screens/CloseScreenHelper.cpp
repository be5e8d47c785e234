/*
 * Passes a close request on to the screens manager, or does nothing without one.
 */
#include "screens/CloseScreenHelper.h"

#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void CloseScreenHelper::CloseCurrentScreen() {
    if (ScreensManager::Instance() != nullptr) {
        ScreensManager::Instance()->CloseCurrentScreen();
    }
}

} // namespace Tessory::Managers

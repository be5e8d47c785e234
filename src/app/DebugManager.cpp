/*
 * Polls two keys each frame and passes them on to the screens manager, doing nothing while there
 * is none.
 */
#include "app/DebugManager.h"

#include "platform/loop/Input.h"
#include "screens/ScreensManager.h"

void DebugManager::Update() {
    using Tessory::Managers::ScreensManager;
    ScreensManager* screens = ScreensManager::Instance();
    if (screens == nullptr) {
        return;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::O) && screens->dashboardScreen != nullptr) {
        screens->SetCurrentScreen(screens->dashboardScreen);
        // The action takes no argument, so the target screen has to be set first.
        screens->OpenScreenAction();
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::P)) {
        screens->CloseCurrentScreen();
    }
}

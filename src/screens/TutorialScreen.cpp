/*
 * Closes the rules popup and notes in the gameplay data that the player has seen them; opening and
 * closing otherwise follow ScreenBase.
 */
#include "screens/TutorialScreen.h"

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void TutorialScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
}

void TutorialScreen::CloseTutorialScreenButton() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
    }
    Data::GameplayData& gameplay = Data::DataManager::GameplayData();
    // Later closes, such as after the help button, skip the write.
    if (!gameplay.WasTutorialShown()) {
        gameplay.SetTutorialAsShown();
    }
}

} // namespace Tessory::Managers

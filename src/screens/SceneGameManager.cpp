/*
 * Picks the opening screens from the tutorial flag in the gameplay data, then starts the music; a
 * manager without an instance is skipped and does not hold up the other step.
 */
#include "screens/SceneGameManager.h"

#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/GameplayData.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void SceneGameManager::Start() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        if (Data::DataManager::GameplayData().WasTutorialShown()) {
            screens->ShowScreen(E_ScreenName::Dashboard);
        } else {
            // The Full screen goes first, since the tutorial is an Overlay that lies over it.
            screens->ShowScreen(E_ScreenName::Game);
            screens->ShowScreen(E_ScreenName::Tutorial);
        }
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayMusic(E_MusicClipType::Background);
    }
}

} // namespace Tessory::Managers

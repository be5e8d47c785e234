/*
 * Forwards the server link's questions to the game's other classes and keeps no state, so each
 * call asks afresh; AfterSoftClose hands out the soft close's own event by reference, so
 * subscribers join the original.
 */
#include "app/AppGameLink.h"

#include "app/AdManagerBridge.h"
#include "app/GameManager.h"
#include "app/Scenes.h"
#include "app/SoftCloseManager.h"
#include "platform/scene/SceneManager.h"

namespace Tessory::Managers {

std::string AppGameLink::CountryCode() const {
    return GameManager::DeviceCountryISOCode();
}

bool AppGameLink::IsFullScreenAdShown() const {
    return AdManagerBridge::IsAdBeingShown();
}

bool AppGameLink::IsPlaySceneActive() const {
    return engine::SceneManager::ActiveSceneName() == GAME_SCENE;
}

engine::Event<>& AppGameLink::AfterSoftClose() {
    return SoftCloseManager::OnAfterSoftClose;
}

} // namespace Tessory::Managers

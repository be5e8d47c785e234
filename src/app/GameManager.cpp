#include "app/GameManager.h"

#include <locale>

#include "app/LocaleRegion.h"
#include "app/Scenes.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"

namespace Tessory::Managers {

void GameManager::Awake() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // Invariant formatting: every number and date the game writes or parses reads the same
    // whatever the device's language and region. std::locale::global also sets the C
    // library's locale, since the classic locale has a name ("C").
    std::locale::global(std::locale::classic());
}

void GameManager::Start() {
    engine::Engine::targetFrameRate = 60;
    engine::Engine::neverSleep = true;
    ConnectToGameServer();
    engine::SceneManager::LoadScene(GAME_SCENE);
}

void GameManager::OnDestroy() {
    // The object lives until the application ends; this only keeps a dangling pointer from
    // outliving it at shutdown or between tests.
    if (Instance == this) {
        Instance = nullptr;
    }
}

std::string GameManager::DeviceCountryISOCode() const {
    std::string code = Utility::RegionOfLocaleName(Utility::UserInterfaceLocaleName());
    return code.empty() ? FALLBACK_COUNTRY_ISO_CODE : code;
}

void GameManager::ConnectToGameServer() {
    // NOTE: nothing connects yet. The network layer starts its connect task from here, once
    // it exists; the call stays in its place in the first frame.
}

} // namespace Tessory::Managers

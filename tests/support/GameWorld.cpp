#include "support/GameWorld.h"

#include <stdexcept>

#include "app/Scenes.h"
#include "net/RequestAutoId.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Engine.h"
#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"

namespace fivefold_test {

GameWorld::GameWorld() : _log(std::make_unique<engine::LogCapture>()) {
    engine::Engine::Reset();
    engine::Audio::UseRecording();
    engine::Haptics::SetRecording(true);
    // Development values, as the shipped config holds them.
    engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "test-password-017");
    engine::Settings::Override("FIVEFOLD_SIGNING_SECRET", "test-signing-secret-0024");
    // Ad callbacks wait for the frame that delivers them, so every run is the same.
    engine::Settings::Override("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", "true");
    // No game server: a host no address can hold, so every connection fails within the frame
    // it starts in, without touching the network, and the game plays offline. Server tests
    // point the host and port at their own server.
    engine::Settings::Override("FIVEFOLD_SERVER_HOST", "offline@127.0.0.1");
    Tessory::Networking::RequestAutoId::Reset();
    RegisterScenes();
}

GameWorld::~GameWorld() {
    engine::Engine::Reset();
    engine::Haptics::SetRecording(false);
    engine::SceneManager::UnregisterAll();
    engine::Settings::Reset();
}

void GameWorld::Start() {
    engine::SceneManager::LoadScene(START_SCENE);
    for (int i = 0; i < 10 && engine::SceneManager::ActiveSceneName() != GAME_SCENE; ++i) {
        Frames(1);
    }
    if (engine::SceneManager::ActiveSceneName() != GAME_SCENE) {
        throw std::runtime_error("GameWorld: the play scene did not load");
    }
    Frames(1); // the play scene's creation and first-frame steps
}

void GameWorld::Restart() {
    engine::Engine::SendApplicationPause(true);
    engine::Engine::Reset();
    // A new process counts its request ids from 1 again.
    Tessory::Networking::RequestAutoId::Reset();
    RegisterScenes();
    Start();
}

void GameWorld::Frames(int p_count) {
    for (int i = 0; i < p_count; ++i) {
        engine::Engine::Frame(DT);
    }
}

void GameWorld::Seconds(double p_seconds) {
    Frames(static_cast<int>(p_seconds / DT + 0.5));
}

engine::GameObject* GameWorld::Find(std::string_view p_nameOrPath) const {
    return engine::GameObject::FindActive(p_nameOrPath);
}

bool GameWorld::Tap(std::string_view p_nameOrPath) {
    engine::GameObject* object = Find(p_nameOrPath);
    if (object == nullptr) {
        return false;
    }
    engine::EventSystem::Tap(*object);
    return true;
}

void GameWorld::Type(std::string_view p_letters) {
    for (char letter : p_letters) {
        const std::string key = letter == '<' ? "KeyBackspace" : "Key" + std::string(1, letter);
        if (!Tap(key)) {
            throw std::runtime_error("GameWorld: no key " + key + " on screen");
        }
        Frames(1);
    }
}

std::string GameWorld::Label(std::string_view p_nameOrPath) const {
    engine::GameObject* object = Find(p_nameOrPath);
    if (object == nullptr) {
        return {};
    }
    auto* text = object->GetComponentInChildren<engine::Text>();
    return text != nullptr ? text->text : std::string{};
}

std::vector<std::string> GameWorld::OpenScreens() const {
    std::vector<std::string> names;
    if (auto* screens = Tessory::Managers::ScreensManager::Instance) {
        for (auto* screen : screens->_queuedScreensList) {
            names.push_back(screen->gameObject().Name());
        }
    }
    return names;
}

} // namespace fivefold_test

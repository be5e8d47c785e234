#include "support/GameWorld.h"

#include <stdexcept>

#include "app/Scenes.h"
#include "platform/Audio.h"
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
    // Development values, as the shipped config holds them.
    engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "test-password-017");
    engine::Settings::Override("FIVEFOLD_SIGNING_SECRET", "test-signing-secret-0024");
    RegisterScenes();
}

GameWorld::~GameWorld() {
    engine::Engine::Reset();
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
    if (!_keepSceneScreens) {
        for (const char* name : {"Screens", "Managers/SceneGameManager"}) {
            if (engine::GameObject* object = Find(name)) {
                engine::GameObject::Destroy(*object);
            }
        }
        if (engine::GameObject* object = Find("Managers/ScreensManager")) {
            if (auto* screens = object->GetComponent<Tessory::Managers::ScreensManager>()) {
                screens->dashboardScreen = nullptr;
                screens->gameScreen = nullptr;
                screens->resultScreen = nullptr;
                screens->gameOverScreen = nullptr;
                screens->noCoinsScreen = nullptr;
                screens->tutorialScreen = nullptr;
            }
        }
    }
    Frames(1); // the play scene's creation and first-frame steps
}

void GameWorld::Restart() {
    engine::Engine::SendApplicationPause(true);
    engine::Engine::Reset();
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

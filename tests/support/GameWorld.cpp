/*
 * Drives the real game from a test: it prepares the engine, settings and clocks, loads the scenes,
 * then plays by tapping named objects and running frames. The constructor puts recording, test
 * settings and a manual calendar in place and registers the scenes; Start loads them and has to
 * run before the game's own objects can be found. Typing, waiting and the ad helpers move time
 * through Frames, which keeps the engine clock and the calendar in step. Lookups by name go
 * through Find, and a missing object comes back as null, false, an empty string or an exception,
 * depending on the helper.
 */
#include "support/GameWorld.h"

#include <cmath>
#include <stdexcept>

#include "app/Scenes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/io/Settings.h"
#include "platform/io/WallClock.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/HouseAdsFullScreenView.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"
#include "support/ProcessStatics.h"

namespace fivefold_test {

namespace {
// No SDK installed, so that the play scene installs the game's own ones as at start-up.
void ForgetAds() {
    engine::AdSdk::Install(nullptr);
    engine::AnalyticsSdk::Install(nullptr);
    engine::SocialSdk::Install(nullptr);
    ResetGameStatics();
}

// The full-screen view of the ad on screen, found by the name of its root object; the rewarded one
// wins if both are active. Null when neither root is active or carries the view.
engine::HouseAdsFullScreenView* ShownAd() {
    for (const char* name : {"HouseAdsRewarded", "HouseAdsInterstitial"}) {
        if (engine::GameObject* root = engine::GameObject::FindActive(name)) {
            if (auto* view = root->GetComponent<engine::HouseAdsFullScreenView>()) {
                return view;
            }
        }
    }
    return nullptr;
}
} // namespace

// By the time the body runs, _data has already made its scratch folder the game's data folder.
// Scenes are registered here but not loaded, so a test can still change settings or the output
// size before Start.
GameWorld::GameWorld() : _log(std::make_unique<engine::LogCapture>()) {
    engine::Engine::Reset();
    engine::Audio::UseRecording();
    engine::Haptics::SetRecording(true);
    ForgetAds();
    // Development values, as the shipped config holds them.
    engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "test-password-017");
    engine::Settings::Override("FIVEFOLD_SIGNING_SECRET", "test-signing-secret-0024");
    // Ads whose callbacks land on fixed frames, quick enough for flow tests.
    engine::Settings::Override("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", "true");
    // No game server: a host no address can hold, so every connection fails within the frame
    // it starts in, without touching the network, and the game plays offline. Server tests
    // point the host and port at their own server.
    engine::Settings::Override("FIVEFOLD_SERVER_HOST", "offline@127.0.0.1");
    // Seconds, as text. At 60 frames a second they come to 30, 180 and 60 frames.
    engine::Settings::Override("FIVEFOLD_ADS_LOAD_SECONDS", "0.5");
    engine::Settings::Override("FIVEFOLD_ADS_REWARDED_SECONDS", "3");
    engine::Settings::Override("FIVEFOLD_ADS_CLOSE_SECONDS", "1");
    // Calendar time moves with the game clock, so ad pacing follows the frames.
    engine::WallClock::SetManual(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} +
                                 std::chrono::hours{9});
    RegisterScenes();
}

// The body runs before the members go, so the engine is reset while the log capture and the data
// folder still exist; the folder is removed last.
GameWorld::~GameWorld() {
    engine::Engine::Reset();
    engine::Haptics::SetRecording(false);
    engine::SceneManager::UnregisterAll();
    ForgetAds();
    engine::WallClock::UseReal();
    engine::Settings::Reset();
}

void GameWorld::Start() {
    engine::SceneManager::LoadScene(START_SCENE);
    // The start scene gets at most ten frames to hand over to the play scene. The loop stops as
    // soon as the play scene is active, so its first frame has not been run by this loop.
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
        // The manager object itself stays; it is told to forget its screens because the ones under
        // the root above are being destroyed.
        if (engine::GameObject* object = Find("Managers/ScreensManager")) {
            if (auto* screens = object->GetComponent<Tessory::Managers::ScreensManager>()) {
                screens->ForgetScreens();
            }
        }
    }
    Frames(1); // the play scene's creation and first-frame steps
}

// The pause has to come before the reset, while the running game can still react to it. The data
// folder and the settings overrides are not touched here, so the second run starts from what the
// first one saved.
void GameWorld::Restart() {
    engine::Engine::SendApplicationPause(true);
    engine::Engine::Reset();
    // NOTE: the installed SDKs stay: tests may have installed scripted ones for the restart.
    ResetGameStatics();
    // Zero means SetOutputSize was never called. The size is applied again before Start, so the
    // scenes are built for it.
    if (_outputWidth > 0) {
        engine::CanvasScaler::FollowOutput(_outputWidth, _outputHeight);
    }
    RegisterScenes();
    Start();
}

void GameWorld::SetOutputSize(int p_width, int p_height) {
    _outputWidth = p_width;
    _outputHeight = p_height;
    engine::CanvasScaler::FollowOutput(p_width, p_height);
}

void GameWorld::Frames(int p_count) {
    for (int i = 0; i < p_count; ++i) {
        // The engine goes first: code running inside a frame sees the calendar as the previous
        // frame left it.
        engine::Engine::Frame(DT);
        engine::WallClock::Advance(std::chrono::duration<double>(DT));
    }
}

void GameWorld::Seconds(double p_seconds) {
    // Rounds to the nearest frame, so a quotient just under a whole number loses none: 1.1 s gives
    // 66 frames, while 0.008 s gives 0.
    Frames(static_cast<int>(std::lround(p_seconds / DT)));
}

engine::GameObject* GameWorld::Find(std::string_view p_nameOrPath) const {
    return engine::GameObject::FindActive(p_nameOrPath);
}

bool GameWorld::Tap(std::string_view p_nameOrPath) {
    engine::GameObject* object = Find(p_nameOrPath);
    if (object == nullptr) {
        return false;
    }
    // Runs no frame; a caller that needs the effects of later frames runs them itself. The true
    // below means the object was found, not that something reacted to the tap.
    engine::EventSystem::Tap(*object);
    return true;
}

void GameWorld::Type(std::string_view p_letters) {
    for (char letter : p_letters) {
        // '<' stands for the backspace key: "AB<" taps KeyA, KeyB and KeyBackspace over three
        // frames. Case is kept, so letters must match the key names exactly. A missing key throws
        // with the earlier letters already typed.
        const std::string key = letter == '<' ? "KeyBackspace" : "Key" + std::string(1, letter);
        if (!Tap(key)) {
            throw std::runtime_error("GameWorld: no key " + key + " on screen");
        }
        Frames(1);
    }
}

void GameWorld::Guess(std::string_view p_word) {
    Type(p_word);
    if (!Tap("SubmitButton")) {
        throw std::runtime_error("GameWorld: no SubmitButton on screen");
    }
    Seconds(1.1);
}

std::string GameWorld::Label(std::string_view p_nameOrPath) const {
    engine::GameObject* object = Find(p_nameOrPath);
    if (object == nullptr) {
        return {};
    }
    auto* text = object->GetComponentInChildren<engine::Text>();
    // An empty result can also mean that the label exists and its text is empty.
    return text != nullptr ? text->text : std::string{};
}

std::vector<std::string> GameWorld::OpenScreens() const {
    std::vector<std::string> names;
    if (auto* screens = Tessory::Managers::ScreensManager::Instance()) {
        for (auto* screen : screens->_queuedScreensList) {
            names.push_back(screen->gameObject().Name());
        }
    }
    return names;
}

} // namespace fivefold_test

namespace fivefold_test {

engine::HouseAdsNetwork* GameWorld::HouseAds() const {
    // Null too when a test has installed another kind of ad SDK. The raw pointer does not keep the
    // network alive.
    return dynamic_cast<engine::HouseAdsNetwork*>(engine::AdSdk::Current().get());
}

bool GameWorld::IsAdShown() const {
    return ShownAd() != nullptr;
}

bool GameWorld::WatchAd() {
    engine::HouseAdsFullScreenView* view = ShownAd();
    if (view == nullptr) {
        return false;
    }
    engine::GameObject& root = view->gameObject();
    engine::GameObject* close = root.Child(engine::HouseAdsFullScreenView::CLOSE_BUTTON_NAME);
    const engine::GameObject* card = root.Child("Card");
    const engine::GameObject* countdown = card != nullptr ? card->Child("Countdown") : nullptr;
    // A close button alone is not enough: with the settings above a rewarded ad shows it after 1 s
    // but runs for 3 s, so the countdown text must also say the reward was granted. An ad without
    // a countdown needs just the button.
    const auto finished = [&] {
        const bool granted =
            countdown == nullptr || countdown->GetComponent<engine::Text>()->text == "Reward granted";
        return close != nullptr && close->ActiveSelf() && granted;
    };
    // At most 3600 frames, one minute of game time, so an ad that never finishes cannot hang the
    // test.
    for (int i = 0; i < 60 * 60 && !finished(); ++i) {
        Frames(1);
    }
    if (close == nullptr) {
        return false;
    }
    engine::EventSystem::Tap(*close);
    Frames(1);
    return true;
}

bool GameWorld::CloseAdEarly() {
    engine::HouseAdsFullScreenView* view = ShownAd();
    if (view == nullptr) {
        return false;
    }
    engine::GameObject* close = view->gameObject().Child(engine::HouseAdsFullScreenView::CLOSE_BUTTON_NAME);
    // Unlike WatchAd, this ignores the countdown and stops at the first frame that leaves the
    // button active.
    for (int i = 0; i < 60 * 60 && close != nullptr && !close->ActiveSelf(); ++i) {
        Frames(1);
    }
    if (close == nullptr) {
        return false;
    }
    engine::EventSystem::Tap(*close);
    Frames(1);
    return true;
}

// The reference stays good while that back end remains installed; the local pointer is gone on
// return.
engine::AudioRecordingBackend& GameWorld::AudioLog() const {
    auto recording = std::dynamic_pointer_cast<engine::AudioRecordingBackend>(engine::Audio::Backend());
    if (!recording) {
        throw std::runtime_error("GameWorld: the audio back end is not the recording one");
    }
    return *recording;
}

// Both steps see active objects only, so a hidden root gives null even if the name exists below
// it.
engine::GameObject* GameWorld::FindIn(std::string_view p_root, std::string_view p_name) const {
    engine::GameObject* root = Find(p_root);
    return root != nullptr ? root->FindActiveBelow(p_name) : nullptr;
}

bool GameWorld::TapIn(std::string_view p_root, std::string_view p_name) {
    engine::GameObject* object = FindIn(p_root, p_name);
    if (object == nullptr) {
        return false;
    }
    engine::EventSystem::Tap(*object);
    return true;
}

// Empty when the root, the object below it or a text component is missing.
std::string GameWorld::LabelIn(std::string_view p_root, std::string_view p_name) const {
    engine::GameObject* object = FindIn(p_root, p_name);
    auto* text = object != nullptr ? object->GetComponentInChildren<engine::Text>() : nullptr;
    return text != nullptr ? text->text : std::string{};
}

} // namespace fivefold_test

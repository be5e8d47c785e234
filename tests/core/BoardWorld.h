#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdmobManager.h"
#include "ads/FirebaseManager.h"
#include "app/SoftCloseManager.h"
#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/KeyboardManager.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/Haptics.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardManager.h"
#include "screens/GameScreen.h"
#include "screens/GameScreenBuilder.h"
#include "screens/Key.h"
#include "screens/LetterBox.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreensManager.h"
#include "support/EngineTest.h"
#include "support/GameWorld.h"
#include "support/ProcessStatics.h"
#include "support/RecordingAnalytics.h"
#include "support/ScriptedAdSdk.h"

namespace Tessory::Managers {

// A screen that notes when it opens, closes and is blocked.
class NotingScreen : public ScreenBase {
public:
    std::function<void(const std::string&)> note;
    std::string name;

    void ShowScreen(bool p_Open) override {
        ScreenBase::ShowScreen(p_Open);
        if (note) {
            note(p_Open ? name : "Close" + name);
        }
    }
    void BlockScreenInteraction(bool p_State) override {
        ScreenBase::BlockScreenInteraction(p_State);
        if (note && p_State) {
            note("Block");
        }
    }
};

// The game screen as the scene builds it, except that opening and closing only note the
// request (the tests start their levels themselves) and a block is noted too.
class NotingGameScreen : public GameScreen {
public:
    std::function<void(const std::string&)> note;

    static GameScreen& Create(const ScreenLayout& p_layout, engine::GameObject* p_parent) {
        return ScreenBuilder::Create<NotingGameScreen>("GameScreen", p_layout, p_parent);
    }
    void ShowScreen(bool p_Open) override {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): the game screen's own would start a level.
        ScreenBase::ShowScreen(p_Open);
        if (note) {
            note(p_Open ? "Game" : "CloseGame");
        }
    }
    void BlockScreenInteraction(bool p_State) override {
        ScreenBase::BlockScreenInteraction(p_State);
        if (note && p_State) {
            note("Block");
        }
    }
};

// The real play scene headless (data manager, audio manager, screen manager) with the game
// screen of the game's own builder, noting screens in place of the result, game-over and
// no-coins screens, and the ad and analytics managers on a scripted ad SDK and a recording
// analytics SDK. The soft close is a small fake. Clicks go through the event system onto
// the named objects, as a finger would.
class BoardWorld : public fivefold_test::EngineTest {
public:
    struct Request {
        std::string what;
        long long frame;
    };
    // A letter state the board reported (BoardManager::OnWordSubmit) and its frame.
    struct Report {
        E_KeyCode code;
        E_LetterState state;
        long long frame;
    };

    void SetUp() override {
        EngineTest::SetUp();
        world = std::make_unique<fivefold_test::GameWorld>();
        audio = std::dynamic_pointer_cast<engine::AudioRecordingBackend>(engine::Audio::Backend());
        engine::Haptics::SetRecording(true);
        InstallAdSdks();
        world->KeepSceneScreens(false);
        world->Start();
        BuildAds();
        BuildScreens();
        _reports = BoardManager::OnWordSubmit.Join([this](E_KeyCode p_code, E_LetterState p_state) {
            reports.push_back({p_code, p_state, Frame()});
        });
    }

    void TearDown() override {
        world.reset();
        engine::Haptics::SetRecording(false);
        engine::AdSdk::Install(nullptr);
        engine::AnalyticsSdk::Install(nullptr);
        fivefold_test::ResetGameStatics();
        EngineTest::TearDown();
    }

    // Scripted SDKs, installed before the scene is built so that its managers use them.
    void InstallAdSdks() {
        fivefold_test::ResetGameStatics();
        ads = std::make_shared<fivefold_test::ScriptedAdSdk>();
        engine::AdSdk::Install(ads);
        analytics = std::make_shared<fivefold_test::RecordingAnalytics>();
        engine::AnalyticsSdk::Install(analytics);
    }

    // The ad and analytics managers, unless the scene has them, with a rewarded ad loaded.
    void BuildAds() {
        if (AdmobManager::Instance() == nullptr) {
            engine::GameObject::Create("AdmobManager").AddComponent<AdmobManager>();
            engine::GameObject::Create("FirebaseManager").AddComponent<FirebaseManager>();
        }
        Frames(1);
        analytics->WaitForCheck();
        ads->CompleteInitialization();
        ads->Rewarded().Loaded();
    }

    // The rewarded ad once shown (0.5 s after the request), watched to the end (or closed
    // early) and closed, then the frames of the manager's close sequence, after which an
    // earned reward has been paid.
    void WatchRewardedAd(bool p_toTheEnd = true) {
        fivefold_test::ScriptedRewarded& ad = ads->Rewarded();
        for (int i = 0; i < 60 && ad.showCalls == 0; ++i) {
            Frames(1);
        }
        EXPECT_EQ(ad.showCalls, 1) << "the rewarded ad was never shown";
        if (p_toTheEnd) {
            fivefold_test::OnSdkThread([&] { ad.OnUserEarnedReward.Raise(engine::Reward{"coins", 1}); });
        }
        fivefold_test::OnSdkThread([&] { ad.OnAdClosed.Raise(); });
        Frames(32);
    }
    // A new rewarded ad finished loading.
    void LoadRewardedAd() { ads->Rewarded().Loaded(); }

    // The analytics events of that name, with their level numbers.
    std::vector<std::int64_t> LevelEvents(const char* p_name) const {
        std::vector<std::int64_t> levels;
        for (const auto& event : analytics->Events()) {
            if (event.name == p_name && !event.parameters.empty()) {
                levels.push_back(std::get<std::int64_t>(event.parameters.front().value));
            }
        }
        return levels;
    }
    int LevelStarts() const {
        return static_cast<int>(LevelEvents(engine::AnalyticsSdk::EventLevelStart).size());
    }

    std::vector<std::string> levelWords = {"CRANE", "ABIDE", "SPEED"};
    std::vector<std::string> dictionaryWords = {"CRANE", "ABIDE", "SPEED", "EERIE", "STARE",
                                                "SLATE", "TRACE", "CRATE", "REACT", "TESTS",
                                                "FLUSH", "BRICK", "MOUNT", "PLUMB"};
    std::vector<Request> requests;
    // Every report since SetUp (the subscription outlives Restart).
    std::vector<Report> reports;

    // The word lists of the test, the game screen with the play area, open and idle.
    void BuildScreens() {
        Data::DataManager::LevelsDatabase().levelsList = levelWords;
        Data::DataManager::WordsDictionary().SetWordsDatabase(dictionaryWords);

        ScreensManager& screens = *ScreensManager::Instance();
        const auto make = [&](E_ScreenName p_name, const char* p_text, E_ScreenType p_type, int p_order) {
            ScreenLayout layout;
            layout.name = p_name;
            layout.type = p_type;
            layout.sortOrder = p_order;
            if (p_type == E_ScreenType::Overlay) {
                layout.darkUnderlayColor = engine::Color{0, 0, 0, 0.7f};
            }
            NotingScreen& screen =
                ScreenBuilder::Create<NotingScreen>(std::string(p_text) + "Screen", layout);
            screen.name = p_text;
            screen.note = [this](const std::string& p_what) { Note(p_what); };
            return &screen;
        };
        engine::GameObject& root = engine::GameObject::Create("Screens");
        root.Rect().Stretch();
        auto& game = static_cast<NotingGameScreen&>(BuildGameScreen(root, NotingGameScreen::Create));
        screens.Register(game);
        game.note = [this](const std::string& p_what) { Note(p_what); };
        screens.resultScreen = make(E_ScreenName::Result, "Result", E_ScreenType::Full, 20);
        screens.gameOverScreen = make(E_ScreenName::GameOver, "GameOver", E_ScreenType::Overlay, 30);
        screens.noCoinsScreen = make(E_ScreenName::NoCoins, "NoCoins", E_ScreenType::Overlay, 40);
        board = game.boardManager;
        _startLevel = Progress().CurrentLevel();
        Frames(1);
        screens.ShowScreen(E_ScreenName::Game);
        Seconds(0.5); // past the fade-in, which ignores taps
        requests.clear();
    }

    // The process ends and starts again on the same data folder; the board comes back on a
    // game screen as before.
    void Restart() {
        InstallAdSdks();
        world->Restart();
        audio = std::dynamic_pointer_cast<engine::AudioRecordingBackend>(engine::Audio::Backend());
        BuildAds();
        BuildScreens();
    }

    void Note(const std::string& p_what) { requests.push_back({p_what, Frame()}); }

    // The frame of the first request named p_what, or -1.
    long long RequestFrame(const std::string& p_what) const {
        for (const Request& r : requests) {
            if (r.what == p_what) {
                return r.frame;
            }
        }
        return -1;
    }
    int RequestCount(const std::string& p_what) const {
        int n = 0;
        for (const Request& r : requests) {
            n += r.what == p_what ? 1 : 0;
        }
        return n;
    }

    static void SetLevelWords(std::vector<std::string> p_words) {
        Data::DataManager::LevelsDatabase().levelsList = std::move(p_words);
    }
    void AddWords(const std::vector<std::string>& p_words) {
        dictionaryWords.insert(dictionaryWords.end(), p_words.begin(), p_words.end());
        Data::DataManager::WordsDictionary().SetWordsDatabase(dictionaryWords);
    }

    // --- progress and the saved game ---
    static Data::GameplayData& Progress() { return Data::DataManager::GameplayData(); }
    static Data::SavedGameSO& SavedGame() { return Data::DataManager::SavedGame(); }
    static void SetCoins(int p_coins) { Progress().ReadJson({{"_coins", p_coins}}); }
    // The intelligence the last completed level brought: 17 for every free row, the winning
    // one included (102 in row 0 down to 17 in row 5), and 17 for a skip.
    static int LastAward() { return Progress().Intelligence() - Progress().ResultBaseIntelligence; }
    static constexpr int AwardOfRow(int p_row) { return 17 * (6 - p_row); }
    static constexpr int SKIP_AWARD = 17;
    // Levels completed since the start of the test.
    int Completions() const { return Progress().CurrentLevel() - _startLevel; }
    std::optional<std::string> SavedFile() const {
        std::ifstream file(world->Data() / "Data" / "SavedGameSO.qdat.dev", std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<std::int64_t> SoundFrames(const char* p_clip) const { return audio->PlayFrames(p_clip); }

    // --- the player ---
    static engine::GameObject& Find(const std::string& p_path) {
        engine::GameObject* object = engine::GameObject::FindActive(p_path);
        if (object == nullptr) {
            throw std::runtime_error("no active object " + p_path);
        }
        return *object;
    }
    static void Tap(const std::string& p_path) {
        if (engine::GameObject* object = engine::GameObject::FindActive(p_path)) {
            engine::EventSystem::Tap(*object);
        } else {
            ADD_FAILURE() << "no active object to tap: " << p_path;
        }
    }
    // Taps the on-screen keys of p_letters, one frame apart.
    static void Type(const std::string& p_letters) {
        for (const char c : p_letters) {
            Tap("Key" + std::string(1, c));
            Frames(1);
        }
    }
    static void Backspace() { Tap("KeyBackspace"); }
    static void Submit() { Tap("SubmitButton"); }
    // A press from the physical keyboard, which presses the on-screen key's code.
    static void PhysicalKey(E_KeyCode p_code) { KeyboardManager::Instance()->KeyPressed(p_code); }

    // --- what the player sees ---
    LetterBox& Box(int p_row, int p_column) const { return *board->Box(p_row, p_column); }
    E_LetterState BoxState(int p_row, int p_column) const { return Box(p_row, p_column).ShownState(); }
    std::string RowStates(int p_row) const {
        std::string text;
        for (int c = 0; c < 5; ++c) {
            text += "BNIC"[static_cast<int>(BoxState(p_row, c))];
        }
        return text;
    }
    // The letters a row shows on its neutral layer (a space for an empty box).
    std::string RowLetters(int p_row) const {
        std::string text;
        for (int c = 0; c < 5; ++c) {
            const LetterBox& box = Box(p_row, c);
            const bool shown = box.blackGroup->ActiveSelf() && box.blackLetterObject->ActiveSelf() &&
                               box.blackLetterRectTransform->localScale.x > 0;
            text += shown ? box.blackLetterLabel->text : " ";
        }
        return text;
    }
    static Key& KeyOf(char p_letter) { return *Find("Key" + std::string(1, p_letter)).GetComponent<Key>(); }
    static E_LetterState KeyState(char p_letter) { return KeyOf(p_letter).CachedState(); }
    static engine::Color KeyColor(char p_letter) { return KeyOf(p_letter).keyImage->color; }
    static engine::Color ColorOf(E_LetterState p_state, const Key& p_key) {
        switch (p_state) {
        case E_LetterState::NotInWord:
            return p_key.notInWordColor;
        case E_LetterState::IncorrectSpot:
            return p_key.incorrectSpotColor;
        case E_LetterState::CorrectSpot:
            return p_key.correctSpotColor;
        case E_LetterState::Base:
            break;
        }
        return p_key.baseColor;
    }
    static bool SameColor(engine::Color p_a, engine::Color p_b) {
        const auto near = [](float p_x, float p_y) { return std::abs(p_x - p_y) < 1e-4f; };
        return near(p_a.r, p_b.r) && near(p_a.g, p_b.g) && near(p_a.b, p_b.b) && near(p_a.a, p_b.a);
    }
    bool SubmitAvailable() const {
        return board->submitButtonObject->ActiveSelf() && board->submitButton->IsInteractable();
    }
    bool NotAWordShown() const { return board->notAWordButtonObject->ActiveSelf(); }
    bool HintAvailable() const { return board->hintButton->IsInteractable(); }
    std::string SavedWord(int p_row) const {
        std::string word;
        for (const auto& letter : board->boardStatus->rowsData.at(static_cast<std::size_t>(p_row)).wordData) {
            word += letter.letterString;
        }
        return word;
    }

    static std::vector<engine::HapticPreset> Haptics() {
        std::vector<engine::HapticPreset> presets;
        for (const auto& played : engine::Haptics::Recorded()) {
            presets.push_back(played.preset);
        }
        return presets;
    }
    static std::vector<long long> HapticFrames(engine::HapticPreset p_preset) {
        std::vector<long long> frames;
        for (const auto& played : engine::Haptics::Recorded()) {
            if (played.preset == p_preset) {
                frames.push_back(played.frame);
            }
        }
        return frames;
    }
    static long long HapticFrame(engine::HapticPreset p_preset) {
        const auto frames = HapticFrames(p_preset);
        return frames.empty() ? -1 : frames.front();
    }

    std::vector<std::string> Logged() const { return world->Log().Texts(); }
    std::vector<std::string> LoggedErrors() const {
        std::vector<std::string> lines;
        for (const auto& line : world->Log().Lines()) {
            if (line.level >= spdlog::level::err) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }
    void ClearLog() { world->Log().Clear(); }

    std::unique_ptr<fivefold_test::GameWorld> world;
    std::shared_ptr<engine::AudioRecordingBackend> audio;
    std::shared_ptr<fivefold_test::ScriptedAdSdk> ads;
    std::shared_ptr<fivefold_test::RecordingAnalytics> analytics;
    int _startLevel = 1;
    BoardManager* board = nullptr;
    engine::Subscription _reports;
};

} // namespace Tessory::Managers

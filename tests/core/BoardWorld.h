#pragma once

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/BoardLinks.h"
#include "core/BoardManager.h"
#include "core/BoardWidgets.h"
#include "core/Key.h"
#include "core/KeyboardManager.h"
#include "core/LetterBox.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/EventSystem.h"
#include "platform/GameObject.h"
#include "platform/GraphicRaycaster.h"
#include "platform/Haptics.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "screens/MultiTargetButton.h"
#include "support/EngineTest.h"

namespace Tessory::Managers {

// The play area built headless on a 60 Hz clock, with the rest of the game played by small
// fakes: word lists, coins and completions, the saved-game file, screen requests, rewarded
// ads, sounds, analytics and the soft close. Clicks go through the event system onto the
// named objects, as a finger would.
class BoardWorld : public fivefold_test::EngineTest {
public:
    struct Request {
        std::string what;
        long long frame;
    };

    void SetUp() override {
        EngineTest::SetUp();
        BoardLinks::Clear();
        BoardManager::OnWordSubmit.Clear();
        BoardManager::OnBoardReset.Clear();
        KeyboardManager::OnKeyPressed.Clear();
        engine::Haptics::SetRecording(true);
        MultiTargetButtonConfigs::playTapSound = [this](int p_sound) { sounds.push_back(p_sound); };

        _previousLogger = spdlog::default_logger();
        _sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
        auto logger = std::make_shared<spdlog::logger>("board-test", _sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);

        levels.levelsList = {"CRANE", "ABIDE", "SPEED"};
        dictionary.SetWordsDictionary();
        Link();
        Build();
    }

    void TearDown() override {
        Engine::Reset();
        BoardLinks::Clear();
        MultiTargetButtonConfigs::playTapSound = nullptr;
        engine::Haptics::SetRecording(false);
        spdlog::set_default_logger(_previousLogger);
        EngineTest::TearDown();
    }

    using Engine = engine::Engine;

    // --- the fakes ---
    struct Dictionary {
        Data::WordsDictionarySO so;
        std::vector<std::string> extra;
        void SetWordsDictionary() {
            std::vector<std::string> words = {"CRANE", "ABIDE", "SPEED", "EERIE", "STARE", "SLATE", "TRACE",
                                              "CRATE", "REACT", "TESTS", "FLUSH", "BRICK", "MOUNT", "PLUMB"};
            words.insert(words.end(), extra.begin(), extra.end());
            so.SetWordsDatabase(std::move(words));
        }
    };

    Data::LevelsDatabaseSO levels;
    Dictionary dictionary;
    int level = 1;
    int coins = 500;
    std::vector<int> completions;
    Data::SavedGameSO savedGame;
    std::optional<std::string> savedFile;
    int fileWrites = 0;
    std::vector<Request> requests;
    bool gameScreenOpen = true;
    bool rewardedAvailable = true;
    std::vector<std::function<void()>> pendingRewards;
    engine::Event<> rewardedAdLoaded;
    engine::Event<> beforeSoftClose;
    std::vector<int> sounds;
    int levelStarts = 0;
    int levelCompletions = 0;

    void Link() {
        BoardLinks::getLevelWord = [this](int p_level) { return levels.GetLevelWord(p_level); };
        BoardLinks::doesWordExist = [this](const std::string& p_word) {
            return dictionary.so.DoesWordExist(p_word);
        };
        BoardLinks::currentLevel = [this] { return level; };
        BoardLinks::coins = [this] { return coins; };
        BoardLinks::useHint = [this] {
            coins -= BoardManager::HINT_COST;
            Note("UseHint");
        };
        BoardLinks::completeLevel = [this](int p_type) {
            completions.push_back(p_type);
            ++level;
            Note("CompleteLevel");
        };
        BoardLinks::savedGame = [this] { return &savedGame; };
        BoardLinks::saveToFile = [this](Data::SavedGameSO& p_saved) {
            savedFile = p_saved.ToJsonText();
            ++fileWrites;
        };
        BoardLinks::loadFromFile = [this](Data::SavedGameSO& p_saved) {
            if (savedFile) {
                p_saved.FromJsonText(*savedFile);
            }
        };
        BoardLinks::deleteFile = [this](Data::SavedGameSO&) { savedFile.reset(); };
        BoardLinks::showResultScreen = [this] { Note("Result"); };
        BoardLinks::showGameOverScreen = [this] { Note("GameOver"); };
        BoardLinks::showNoCoinsScreen = [this] { Note("NoCoins"); };
        BoardLinks::closeCurrentScreen = [this] { Note("Close"); };
        BoardLinks::isGameScreenOpen = [this] { return gameScreenOpen; };
        BoardLinks::blockGameScreenInteraction = [this] { Note("Block"); };
        BoardLinks::isRewardedAdAvailable = [this] { return rewardedAvailable; };
        BoardLinks::showRewardedAd = [this](std::function<void()> p_reward) {
            Note("RewardedAd");
            pendingRewards.push_back(std::move(p_reward));
        };
        BoardLinks::joinRewardedAdLoaded = [this](std::function<void()> p_handler) {
            return rewardedAdLoaded.Join(std::move(p_handler));
        };
        BoardLinks::playSound = [this](int p_sound) { sounds.push_back(p_sound); };
        BoardLinks::logLevelStart = [this] { ++levelStarts; };
        BoardLinks::logLevelCompleted = [this] { ++levelCompletions; };
        BoardLinks::joinBeforeSoftClose = [this](std::function<void()> p_handler) {
            return beforeSoftClose.Join(std::move(p_handler));
        };
    }

    // A fresh scene: a canvas with the play area, woken by one frame.
    void Build() {
        engine::GameObject& canvas = engine::GameObject::Create("Canvas");
        canvas.Rect().Stretch();
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::GraphicRaycaster>();
        engine::GameObject& playArea = engine::GameObject::Create("PlayArea", &canvas);
        playArea.Rect().Stretch();
        area = BoardWidgets::BuildPlayArea(playArea);
        board = area.boardManager;
        Frames(1);
    }

    // The app closed and opened again: a new scene, the saved game read back from its file.
    void Restart() {
        Engine::Reset();
        BoardManager::OnWordSubmit.Clear();
        BoardManager::OnBoardReset.Clear();
        KeyboardManager::OnKeyPressed.Clear();
        savedGame = Data::SavedGameSO();
        savedGame.ResetData();
        savedGame.LoadData();
        Build();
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

    void EarnReward() {
        auto rewards = std::move(pendingRewards);
        pendingRewards.clear();
        for (auto& reward : rewards) {
            reward();
        }
    }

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

    // Types and submits p_word, then runs the frames until its outcome (1 s).
    void Guess(const std::string& p_word) {
        Type(p_word);
        Submit();
        Seconds(1.0);
    }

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

    std::vector<engine::HapticPreset> Haptics() const {
        std::vector<engine::HapticPreset> presets;
        for (const auto& played : engine::Haptics::Recorded()) {
            presets.push_back(played.preset);
        }
        return presets;
    }
    long long HapticFrame(engine::HapticPreset p_preset) const {
        for (const auto& played : engine::Haptics::Recorded()) {
            if (played.preset == p_preset) {
                return played.frame;
            }
        }
        return -1;
    }

    std::vector<std::string> Logged() const {
        std::vector<std::string> lines;
        for (const auto& message : _sink->last_raw()) {
            lines.emplace_back(message.payload.data(), message.payload.size());
        }
        return lines;
    }
    std::vector<std::string> LoggedErrors() const {
        std::vector<std::string> lines;
        for (const auto& message : _sink->last_raw()) {
            if (message.level >= spdlog::level::err) {
                lines.emplace_back(message.payload.data(), message.payload.size());
            }
        }
        return lines;
    }
    void ClearLog() { _sink = ResetSink(); }

    BoardWidgets::PlayArea area;
    BoardManager* board = nullptr;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> ResetSink() {
        auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
        auto logger = std::make_shared<spdlog::logger>("board-test", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
        return sink;
    }

    std::shared_ptr<spdlog::logger> _previousLogger;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

} // namespace Tessory::Managers

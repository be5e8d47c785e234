#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/WordsDictionarySO.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "screens/BoardManager.h"
#include "screens/LetterBox.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"
#include "support/GameWorld.h"

namespace fivefold_test {

// Writes the progress file the data manager reads at start, as if the player had played
// that far.
inline void WriteProgress(const GameWorld& p_world, const nlohmann::ordered_json& p_fields) {
    const std::filesystem::path folder = p_world.Data() / "Data";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "GameplayData.qdat.dev", std::ios::binary) << p_fields.dump();
}

// Starts with the tutorial seen: the dashboard opens on the scene's first frame.
inline void StartAt(GameWorld& p_world, int p_level, int p_coins = 500, int p_intelligence = 0) {
    WriteProgress(p_world, {{"_wasTutorialShown", true},
                            {"_currentLevel", p_level},
                            {"_coins", p_coins},
                            {"_intelligence", p_intelligence}});
    p_world.Start();
}

// The real play scene in a fresh data folder.
class PlaySceneTest : public ::testing::Test {
protected:
    GameWorld world;

    void WriteProgress(const nlohmann::ordered_json& p_fields) const {
        fivefold_test::WriteProgress(world, p_fields);
    }
    void StartAt(int p_level, int p_coins = 500, int p_intelligence = 0) {
        fivefold_test::StartAt(world, p_level, p_coins, p_intelligence);
    }

    // From the dashboard into the level (watching the interstitial if one shows), past the
    // game screen's entrance.
    void PlayFromDashboard() {
        world.Seconds(0.5);
        ASSERT_TRUE(world.Tap("LevelButton"));
        world.Seconds(0.6);
        world.WatchAd();
        world.Seconds(0.8);
    }

    static long long Frame() { return engine::Time::frameCount(); }
    static Tessory::Managers::ScreensManager& Screens() {
        return *Tessory::Managers::ScreensManager::Instance();
    }
    static Tessory::Managers::BoardManager& Board() { return *Tessory::Managers::BoardManager::Instance(); }
    static Tessory::Data::GameplayData& Progress() { return Tessory::Data::DataManager::GameplayData(); }
    static std::string LevelWord() { return Board().LevelWord(); }
    // A word of the dictionary that is not this level's word.
    static std::string WrongWord(int p_nth = 0) {
        for (const char* word :
             {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST", "TRAIN", "FLAME", "CHAIR"}) {
            if (word != LevelWord() && Tessory::Data::DataManager::WordsDictionary().DoesWordExist(word) &&
                p_nth-- == 0) {
                return word;
            }
        }
        return {};
    }
    // Six wrong rows; the game-over pop-up has opened and faded in.
    void LoseTheLevel() {
        for (int row = 0; row < 6; ++row) {
            world.Guess(WrongWord(row));
        }
        world.Seconds(1);
    }
    // The first start: the game screen opens on the scene's first frame, the tutorial over
    // it; then the tutorial is closed and the entrance is over.
    void PlayingAt(int p_level, int p_coins = 500) {
        WriteProgress({{"_currentLevel", p_level}, {"_coins", p_coins}});
        world.Start();
        world.Seconds(0.5);
        ASSERT_TRUE(world.Tap("CloseTutorialScreenButton"));
        world.Seconds(0.5);
    }

    // The letters of a row as the board holds them, and the states its boxes show
    // ("CINB": right place, elsewhere, not in the word, not judged).
    static std::string RowLetters(int p_row) {
        const auto& rows = Board().boardStatus->rowsData;
        std::string text;
        if (p_row < static_cast<int>(rows.size())) {
            for (const auto& letter : rows[static_cast<std::size_t>(p_row)].wordData) {
                text += letter.letterString;
            }
        }
        return text;
    }
    static std::string RowStates(int p_row) {
        std::string text;
        for (int c = 0; c < 5; ++c) {
            text += "BNIC"[static_cast<int>(Board().Box(p_row, c)->ShownState())];
        }
        return text;
    }

    // "GameScreen,TutorialScreen": the queue, bottom first.
    std::string Queue() const {
        std::string out;
        for (const std::string& name : world.OpenScreens()) {
            out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    static bool IsOpen(Tessory::Managers::ScreenBase* p_screen) {
        return p_screen != nullptr && p_screen->IsScreenOpen();
    }
    static engine::Vec3 ScaleOf(const std::string& p_path) {
        engine::GameObject* object = engine::GameObject::FindActive(p_path);
        return object != nullptr ? object->Rect().localScale : engine::Vec3{-1, -1, -1};
    }
};

} // namespace fivefold_test

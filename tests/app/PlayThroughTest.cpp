#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/WordsDictionarySO.h"
#include "platform/loop/Input.h"
#include "platform/loop/PlatformEvents.h"
#include "platform/scene/GameObject.h"
#include "screens/BoardManager.h"
#include "screens/LetterBox.h"
#include "support/GameWorld.h"

using fivefold_test::GameWorld;
using Tessory::Data::DataManager;
using Tessory::Managers::BoardManager;

namespace {

// A player on the real game from a fresh data folder, who happens to know every level's
// word. Everything goes through taps on named objects, as a finger would.
class Player {
public:
    explicit Player(GameWorld& p_world) : world(p_world) {}

    std::string Screens() const {
        std::string out;
        for (const std::string& name : world.OpenScreens()) {
            out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    static std::string LevelWord() { return BoardManager::Instance()->LevelWord(); }
    static std::string WrongWord(int p_nth) {
        for (const char* word : {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST", "TRAIN", "FLAME"}) {
            if (word != LevelWord() && DataManager::WordsDictionary().DoesWordExist(word) && p_nth-- == 0) {
                return word;
            }
        }
        return {};
    }
    static std::string RowStates(int p_row) {
        std::string text;
        for (int c = 0; c < 5; ++c) {
            text += "BNIC"[static_cast<int>(BoardManager::Instance()->Box(p_row, c)->ShownState())];
        }
        return text;
    }
    static std::string RowLetters(int p_row) {
        const auto& rows = BoardManager::Instance()->boardStatus->rowsData;
        std::string text;
        if (p_row < static_cast<int>(rows.size())) {
            for (const auto& letter : rows[static_cast<std::size_t>(p_row)].wordData) {
                text += letter.letterString;
            }
        }
        return text;
    }

    void Tap(std::string_view p_name) { ASSERT_TRUE(world.Tap(p_name)) << "no " << p_name << " on screen"; }
    void TapIn(std::string_view p_screen, std::string_view p_name) {
        ASSERT_TRUE(world.TapIn(p_screen, p_name)) << "no " << p_name << " on " << p_screen;
    }
    // A button that may first show an interstitial: watches it when one shows. True when
    // one showed.
    bool PassInterstitial() {
        world.Seconds(0.6);
        const bool shown = world.IsAdShown();
        if (shown) {
            world.WatchAd();
        }
        world.Seconds(0.8);
        return shown;
    }
    // On the result screen of a normal level: the ad offer is up at 5.65 s; its 125 coins
    // fly in; then the next level.
    void ClaimAdCoins() {
        TapIn("ResultScreen", "ClaimAdRewardButton");
        world.Seconds(0.6);
        EXPECT_TRUE(world.WatchAd());
        world.Seconds(3); // the reward is paid, the coins land 1 s later and roll up for 1.17 s
    }
    bool ClaimAdCoinsAndGoOn() {
        world.Seconds(5.8);
        ClaimAdCoins();
        TapIn("ResultScreen", "LevelButton");
        return PassInterstitial();
    }

    GameWorld& world;
};

TEST(PlayThroughTest, FromAFreshFolderToTheChapterGiftAndBackAfterARestart) {
    GameWorld world;
    Player player(world);
    const auto progress = []() -> Tessory::Data::GameplayData& { return DataManager::GameplayData(); };

    // First start: the tutorial over level 1, already begun beneath it.
    world.Start();
    EXPECT_EQ(player.Screens(), "GameScreen,TutorialScreen");
    EXPECT_EQ(BoardManager::Instance()->CurrentRow(), 0);
    world.Seconds(0.5);
    player.Tap("CloseTutorialScreenButton");
    world.Seconds(0.5);
    EXPECT_TRUE(progress().WasTutorialShown());

    // Level 1, solved in the first row by typing: the result screen after two seconds.
    world.Guess(Player::LevelWord());
    world.Seconds(1.5);
    EXPECT_EQ(player.Screens(), "ResultScreen");
    EXPECT_EQ(world.LabelIn("ResultScreen", "LevelCompleteLabel"), "LEVEL 1 COMPLETED!");
    EXPECT_EQ(world.LabelIn("ResultScreen", "ChapterLabel"), "Chapter 1");
    EXPECT_EQ(world.LabelIn("ResultScreen", "ChapterProgressLabel"), "0/5");
    EXPECT_EQ(world.LabelIn("ResultScreen", "LevelButton"), "LEVEL 1");
    world.Seconds(5.2); // past the button's new caption (5.15 s) and the ad offer (5.65 s)
    EXPECT_EQ(world.LabelIn("ResultScreen", "ChapterProgressLabel"), "1/5");
    EXPECT_EQ(world.LabelIn("ResultScreen", "IntelligenceLabel"), "102");
    EXPECT_EQ(world.LabelIn("ResultScreen", "LevelButton"), "LEVEL 2");
    // 125 coins for a rewarded ad, then the next level: no interstitial before level 3.
    player.ClaimAdCoins();
    EXPECT_EQ(progress().Coins(), 625);
    EXPECT_EQ(world.LabelIn("ResultScreen", "CoinsValueLabel"), "625");
    player.TapIn("ResultScreen", "LevelButton");
    EXPECT_FALSE(player.PassInterstitial());
    EXPECT_EQ(player.Screens(), "GameScreen");
    EXPECT_EQ(world.LabelIn("GameScreen", "LevelLabel"), "LEVEL 2");

    // Level 2: a hint paid with coins uncovers the first letter; the counter rolls down.
    player.Tap("HintButton");
    world.Seconds(1);
    EXPECT_EQ(progress().Coins(), 500);
    EXPECT_EQ(world.LabelIn("GameScreen", "CoinsValueLabel"), "500");
    const std::string word2 = Player::LevelWord();
    EXPECT_EQ(Player::RowLetters(0), word2.substr(0, 1));
    world.Guess(word2.substr(1));
    world.Seconds(1.5);
    EXPECT_EQ(player.Screens(), "ResultScreen");
    // From here on the next-level button may show an interstitial: the first one does.
    EXPECT_TRUE(player.ClaimAdCoinsAndGoOn());
    EXPECT_EQ(world.LabelIn("GameScreen", "LevelLabel"), "LEVEL 3");
    EXPECT_EQ(progress().Coins(), 625);

    // Level 3: lost in six rows, then tried again on an empty board and solved.
    for (int row = 0; row < 6; ++row) {
        world.Guess(Player::WrongWord(row));
    }
    world.Seconds(1);
    EXPECT_EQ(player.Screens(), "GameScreen,GameOverScreen");
    player.Tap("TryAgainButton");
    player.PassInterstitial();
    EXPECT_EQ(player.Screens(), "GameScreen");
    EXPECT_EQ(BoardManager::Instance()->CurrentRow(), 0);
    EXPECT_EQ(Player::RowLetters(0), "");
    world.Guess(Player::LevelWord());
    world.Seconds(1.5);
    EXPECT_EQ(world.LabelIn("ResultScreen", "LevelCompleteLabel"), "LEVEL 3 COMPLETED!");
    player.ClaimAdCoinsAndGoOn();

    // Level 4: skipped through a rewarded ad, which types the word and submits it.
    world.Seconds(0.5);
    player.Tap("SkipButton");
    world.Seconds(0.6);
    ASSERT_TRUE(world.WatchAd());
    world.Seconds(5); // five letters 0.2 s apart, the submission, its outcome, the result
    EXPECT_EQ(player.Screens(), "ResultScreen");
    EXPECT_EQ(progress().Intelligence(), 3 * 102 + 17);
    player.ClaimAdCoinsAndGoOn();

    // Level 5 ends the chapter: the gift opens and its 50 coins fly to the counter.
    world.Guess(Player::LevelWord());
    world.Seconds(1.5);
    EXPECT_EQ(world.LabelIn("ResultScreen", "ChapterProgressLabel"), "4/5");
    world.Seconds(7.3);
    EXPECT_EQ(world.LabelIn("ResultScreen", "ChapterProgressLabel"), "5/5");
    EXPECT_EQ(world.FindIn("ResultScreen", "LevelGroup")->Rect().localScale.x, 0)
        << "no next level on a gift";
    player.TapIn("ResultScreen", "ClaimAdRewardButton");
    world.Seconds(0.6);
    ASSERT_TRUE(world.WatchAd());
    world.Seconds(1.6);
    EXPECT_EQ(progress().Coins(), 500 - 125 + 5 * 125 + 50);
    player.TapIn("ResultScreen", "ClaimChapterRewardButton");
    world.Seconds(2.5);
    EXPECT_EQ(player.Screens(), "GameScreen");
    EXPECT_EQ(world.LabelIn("GameScreen", "LevelLabel"), "LEVEL 6");
    EXPECT_EQ(world.LabelIn("GameScreen", "CoinsValueLabel"), "1 050");

    // Level 6: one row and two letters, then back to the dashboard, which saves the board.
    const std::string wrong = Player::WrongWord(0);
    world.Guess(wrong);
    const std::string judged = Player::RowStates(0);
    world.Type("AB");
    player.Tap("BackButton");
    player.PassInterstitial();
    EXPECT_EQ(player.Screens(), "DashboardScreen");
    EXPECT_TRUE(std::filesystem::exists(world.Data() / "Data" / "SavedGameSO.qdat.dev"));
    EXPECT_EQ(world.LabelIn("DashboardScreen", "LevelLabel"), "LEVEL 6");
    EXPECT_EQ(world.LabelIn("DashboardScreen", "IntelligenceLabel"), "425");
    EXPECT_EQ(world.LabelIn("DashboardScreen", "CoinsLabel"), "1 050");

    // A new process resumes where the player left: the dashboard, then the saved rows.
    world.Restart();
    EXPECT_EQ(player.Screens(), "DashboardScreen");
    world.Seconds(1);
    EXPECT_EQ(world.LabelIn("DashboardScreen", "CoinsLabel"), "1 050");
    player.Tap("LevelButton");
    player.PassInterstitial();
    EXPECT_EQ(player.Screens(), "GameScreen");
    EXPECT_EQ(Player::RowLetters(0), wrong);
    EXPECT_EQ(Player::RowStates(0), judged);
    EXPECT_EQ(Player::RowLetters(1), "AB");
    EXPECT_EQ(BoardManager::Instance()->CurrentRow(), 1);
    world.Type("C");
    EXPECT_EQ(Player::RowLetters(1), "ABC");
}

// The physical keyboard presses the on-screen keys a finger could reach: nothing under the
// tutorial's backdrop, and once it is closed, letters, Backspace and Enter play the level.
TEST(PlayThroughTest, APhysicalKeyboardPlaysTheLevelLikeTaps) {
    GameWorld world;
    Player player(world);
    engine::PlatformEvents keys;
    const auto press = [&](const std::string& p_letters) {
        for (const char letter : p_letters) {
            keys.PressKey(*engine::PlatformEvents::KeyFromName(std::string(1, letter)));
            world.Frames(1);
        }
    };
    world.Start();
    world.Seconds(0.5);
    press("AB");
    EXPECT_EQ(Player::RowLetters(0), "");
    player.Tap("CloseTutorialScreenButton");
    world.Seconds(0.5);

    const std::string word = Player::LevelWord();
    press(word.substr(0, 4) + "Q");
    keys.PressKey(engine::KeyCode::Backspace);
    world.Frames(1);
    press(word.substr(4));
    EXPECT_EQ(Player::RowLetters(0), word);
    keys.PressKey(engine::KeyCode::Return);
    world.Seconds(2.6);
    EXPECT_EQ(player.Screens(), "ResultScreen");
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 2);
}

} // namespace

/*
 * Plays levels through taps and compares the statistics file, the shared text, the look back and
 * the statistics screen with what happened on the board. The first test is one long run in which
 * each step relies on the counts left by the one before: level 1 is won, level 2 lost repeatedly
 * and then revealed, level 3 skipped and level 4 abandoned. The second test covers hints. The file
 * is matched as raw text, so the order of its keys is part of what is checked. Player drives the
 * world and holds the waits that screens, ads and the search need.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "assets/DataManager.h"
#include "core/LevelsDatabaseSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/Clipboard.h"
#include "platform/io/FileIO.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "screens/AnalysisScreen.h"
#include "screens/BoardManager.h"
#include "screens/LetterBox.h"
#include "screens/Toast.h"
#include "support/GameWorld.h"

using fivefold_test::GameWorld;
using Tessory::Data::DataManager;
using Tessory::Managers::AnalysisScreen;
using Tessory::Managers::BoardManager;

namespace {

// A player who knows every word, keeps an eye on the statistics file and shares the games.
class Player {
public:
    // Keeps a reference, so the world has to be declared before the player and outlive it.
    explicit Player(GameWorld& p_world) : world(p_world) {}

    static std::string LevelWord() { return BoardManager::Instance()->LevelWord(); }
    // Gives the p_nth usable wrong guess, counted from 0, or an empty string when they run out.
    // The same level and number give the same word, so a test can ask again for a word it has
    // already played.
    static std::string WrongWord(int p_nth) {
        for (const char* word : {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST", "TRAIN", "FLAME"}) {
            // The order of the tests matters: p_nth goes down only for a word that passed the
            // first two. With SLATE as the level's word, WrongWord(1) passes CRANE (1 to 0), skips
            // SLATE without counting it and returns MOUSE.
            if (word != LevelWord() && DataManager::WordsDictionary().DoesWordExist(word) && p_nth-- == 0) {
                return word;
            }
        }
        return {};
    }
    // The row's squares as the board shows them.
    static std::string Squares(int p_row) {
        std::string text;
        for (int c = 0; c < 5; ++c) {
            // Reads the state the box shows and judges nothing itself, so the shared text is held
            // against what the player saw. The default also turns a box without a verdict black.
            switch (BoardManager::Instance()->Box(p_row, c)->ShownState()) {
            case Tessory::Managers::E_LetterState::CorrectSpot:
                text += "\U0001F7E9";
                break;
            case Tessory::Managers::E_LetterState::IncorrectSpot:
                text += "\U0001F7E8";
                break;
            default:
                text += "\u2B1B";
            }
        }
        return text;
    }
    void Tap(std::string_view p_name) { ASSERT_TRUE(world.Tap(p_name)) << "no " << p_name << " on screen"; }
    void TapIn(std::string_view p_screen, std::string_view p_name) {
        ASSERT_TRUE(world.TapIn(p_screen, p_name)) << "no " << p_name << " on " << p_screen;
    }
    // Needs an empty board. Six different words are used up, and the eight candidates leave at
    // least seven once the level's own word is passed over. The second at the end lets the
    // game-over screen open.
    void LoseLevel() {
        for (int row = 0; row < 6; ++row) {
            world.Guess(WrongWord(row));
        }
        world.Seconds(1);
    }
    // Does not report whether an ad came up, so it fits after any button that may or may not show
    // one.
    void PassInterstitial() {
        world.Seconds(0.6);
        if (world.IsAdShown()) {
            world.WatchAd();
        }
        world.Seconds(0.8);
    }
    // Taps the button until its rewarded ad shows (it may still be loading), then watches it.
    void WatchRewardedAdFrom(std::string_view p_button) {
        // Gives up after 20 taps, 12 s of game time. The result of Tap is ignored because a tap
        // without effect is simply repeated; if no ad ever shows, the assertion below fails.
        for (int i = 0; i < 20 && !world.IsAdShown(); ++i) {
            world.Tap(p_button);
            world.Seconds(0.6);
        }
        ASSERT_TRUE(world.WatchAd());
    }
    std::string StatisticsFile() const {
        return engine::FileIO::ReadAll(world.Data() / "Data" / "StatisticsData.qdat.dev");
    }
    // Runs frames until the look back has its rows; the search runs in real time.
    void WaitForAnalysis() {
        world.Seconds(0.5); // the pop-up fades in
        // Game time alone would run out before a search in real time has finished, hence the
        // sleep: 1200 rounds of 50 ms allow it at least a minute.
        for (int i = 0; i < 1200 && AnalysisScreen::Instance()->IsSearching(); ++i) {
            world.Seconds(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        world.Seconds(0.2);
        ASSERT_FALSE(AnalysisScreen::Instance()->IsSearching());
    }

    GameWorld& world;
};

TEST(StatisticsFlowTest, WonLostSkippedAndHardModeLevelsKeepTheRecordAndShareIt) {
    GameWorld world;
    Player player(world);
    world.Start();
    // Shorter lists keep the look back quick under the sanitizers; the game plays on them.
    auto& levels = DataManager::LevelsDatabase().levelsList;
    // levels is a reference, so this shortens the game's own list and not a copy.
    levels.resize(120);
    // The level words go in first, so that every level's solution stays a valid guess in the
    // reduced dictionary.
    std::vector<std::string> guesses(levels.begin(), levels.end());
    const auto& dictionary = DataManager::WordsDictionary().WordsDatabase();
    guesses.insert(guesses.end(), dictionary.begin(), dictionary.begin() + 400);
    // WrongWord() passes over words the dictionary lacks; without these it could run out before
    // six rows are filled.
    for (const char* word : {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST", "TRAIN", "FLAME"}) {
        guesses.emplace_back(word);
    }
    DataManager::WordsDictionary().SetWordsDatabase(guesses);
    world.Seconds(0.5);
    player.Tap("CloseTutorialScreenButton");
    world.Seconds(0.5);

    // Level 1 in hard mode, found in the second row.
    engine::PlayerPrefs::SetFloat("Settings.HardMode", 1);
    // Kept because the share and the look back are checked against it after the win.
    const std::string word1 = Player::LevelWord();
    world.Guess(Player::WrongWord(0));
    const std::string firstRow = Player::Squares(0);
    world.Guess(word1);
    // The whole file is compared straight after the winning guess, before any time passes. A win
    // in the second row adds to the second entry of the distribution and gives winRow 2, which
    // counts from 1. The lambda spells the first row by using each box's state number as an index
    // into "?NIC", so 3 becomes C.
    EXPECT_EQ(
        player.StatisticsFile(),
        R"({"_gamesPlayed":1,"_gamesWon":1,"_currentStreak":1,"_bestStreak":1,"_guessDistribution":[0,1,0,0,0,0],)"
        R"("_lastCountedLevel":1,"_lastGame":{"level":1,"levelWord":")" +
            word1 + R"(","rows":[{"letters":")" + Player::WrongWord(0) + R"(","states":")" +
            [] {
                std::string states;
                for (int c = 0; c < 5; ++c) {
                    states += "?NIC"[static_cast<int>(BoardManager::Instance()->Box(0, c)->ShownState())];
                }
                return states;
            }() +
            R"("},{"letters":")" + word1 +
            R"(","states":"CCCCC"}],"outcome":0,"winRow":2,"isHardMode":true,"hints":0}})");
    // Switched off before the share below, which still carries its "*": the mark follows the game
    // as it was played, not the present setting.
    engine::PlayerPrefs::SetFloat("Settings.HardMode", 0);

    // The result screen's tools show with its next-level button, not before.
    world.Seconds(2);
    // The result is dropped on purpose, since a tap that finds nothing is the wanted outcome here.
    world.TapIn("ResultScreen", "ShareButton");
    EXPECT_EQ(engine::Clipboard::Text(), "") << "hidden while the sequence runs";
    world.Seconds(4);
    player.TapIn("ResultScreen", "ShareButton");
    EXPECT_EQ(engine::Clipboard::Text(),
              "Fivefold 1 2/6*\n" + firstRow + "\n\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9");
    EXPECT_EQ(Tessory::Managers::Toast::Instance()->CurrentText(), "Copied");

    // The look back of level 1: the whole level list before the first row, the word alone
    // after the last; the word and its best guesses show.
    player.TapIn("ResultScreen", AnalysisScreen::BUTTON_NAME);
    player.WaitForAnalysis();
    const auto& rows = AnalysisScreen::Instance()->Rows();
    // One entry for each guess made.
    ASSERT_EQ(rows.size(), 2u);
    // The list was cut to 120 words above, and the look back has to count on that same list.
    EXPECT_EQ(rows[0].possibleBefore, static_cast<int>(DataManager::LevelsDatabase().levelsList.size()));
    // The entries form a chain: what one guess leaves possible is where the next one starts.
    EXPECT_EQ(rows[0].possibleAfter, rows[1].possibleBefore);
    EXPECT_EQ(rows[1].possibleAfter, 1);
    EXPECT_FALSE(world.LabelIn("AnalysisScreen", "BestLabel").empty());
    EXPECT_EQ(world.LabelIn("AnalysisScreen/ScreenObject/Card/Word/Tile0", "Letter"), word1.substr(0, 1));
    player.TapIn("AnalysisScreen", "CloseButton");
    world.Seconds(0.5);
    player.TapIn("ResultScreen", "LevelButton");
    player.PassInterstitial();

    // Level 2 lost, tried again and lost again: one loss, the streak ends.
    player.LoseLevel();
    ASSERT_EQ(world.OpenScreens().back(), "GameOverScreen");
    // Kept to be printed if the check fails.
    const std::string afterLoss = player.StatisticsFile();
    EXPECT_NE(afterLoss.find(R"({"_gamesPlayed":2,"_gamesWon":1,"_currentStreak":0,"_bestStreak":1,)"),
              std::string::npos)
        << afterLoss;
    player.Tap("TryAgainButton");
    player.PassInterstitial();
    // Played stays at 2 after this second defeat, so a level enters the counts once however often
    // it is retried.
    player.LoseLevel();
    EXPECT_NE(player.StatisticsFile().find(R"({"_gamesPlayed":2,"_gamesWon":1,"_currentStreak":0,)"),
              std::string::npos);

    // The look back of a lost level keeps the word and the best guesses hidden until revealed.
    player.TapIn("GameOverScreen", AnalysisScreen::BUTTON_NAME);
    player.WaitForAnalysis();
    EXPECT_EQ(AnalysisScreen::Instance()->Rows().size(), 6u);
    EXPECT_EQ(world.LabelIn("AnalysisScreen/ScreenObject/Card/Word/Tile0", "Letter"), "?");
    // The rows in the scene are named from 1. The level is still unsolved, so LevelWord() is the
    // word that must not leak through the suggestions.
    for (int r = 1; r <= 6; ++r) {
        const std::string best =
            world.LabelIn("AnalysisScreen/ScreenObject/Card/Row" + std::to_string(r), "BestLabel");
        EXPECT_EQ(best.find(Player::LevelWord()), std::string::npos) << best;
    }
    player.TapIn("AnalysisScreen", "CloseButton");
    world.Seconds(0.5);
    player.Tap("TryAgainButton");
    player.PassInterstitial();
    player.LoseLevel();

    // The reveal through an ad is the same game.
    player.WatchRewardedAdFrom("RevealAndNextButton");
    world.Seconds(5);
    ASSERT_EQ(world.OpenScreens().back(), "ResultScreen");
    const std::string afterReveal = player.StatisticsFile();
    // Reaching the result screen by a reveal is neither a win nor another game: the counts stay as
    // the first loss left them.
    EXPECT_NE(afterReveal.find(R"({"_gamesPlayed":2,"_gamesWon":1,"_currentStreak":0,)"), std::string::npos);
    EXPECT_NE(afterReveal.find(R"("outcome":1,"winRow":0)"), std::string::npos)
        << "the loss stays the last game";
    world.Seconds(6);
    player.TapIn("ResultScreen", "ShareButton");
    const std::string lostShare = engine::Clipboard::Text();
    // The first 15 characters end in the line break, so this also proves that no "*" follows the
    // score with hard mode off.
    EXPECT_EQ(lostShare.substr(0, 15), "Fivefold 2 X/6\n");
    // One break after the heading and five between six rows make 6; the text ends without one. A
    // revealed row added to it would make 7.
    EXPECT_EQ(std::count(lostShare.begin(), lostShare.end(), '\n'), 6) << "the six lost rows, not the reveal";
    player.TapIn("ResultScreen", "LevelButton");
    player.PassInterstitial();

    // Level 3 skipped through an ad: played, not won.
    world.Seconds(0.5);
    player.WatchRewardedAdFrom("SkipButton");
    world.Seconds(5);
    // Unlike the reveal, the skip is a game of its own: played goes from 2 to 3 and level 3
    // becomes the last game, while the wins and the distribution do not move.
    EXPECT_NE(
        player.StatisticsFile().find(R"({"_gamesPlayed":3,"_gamesWon":1,"_currentStreak":0,"_bestStreak":1,)"
                                     R"("_guessDistribution":[0,1,0,0,0,0],"_lastCountedLevel":3,)"
                                     R"("_lastGame":{"level":3,)"),
        std::string::npos);
    world.Seconds(6);
    player.TapIn("ResultScreen", "LevelButton");
    player.PassInterstitial();

    // Level 4 begun and left by the back button: nothing counts until it ends.
    world.Guess(Player::WrongWord(0));
    player.Tap("BackButton");
    player.PassInterstitial();
    EXPECT_NE(player.StatisticsFile().find(R"({"_gamesPlayed":3,)"), std::string::npos);

    // The dashboard's record.
    player.TapIn("DashboardScreen", "StatisticsButton");
    world.Seconds(0.5);
    EXPECT_EQ(world.LabelIn("StatisticsScreen", "PlayedLabel"), "3");
    // One win in three games is 33.3 percent, shown without decimals.
    EXPECT_EQ(world.LabelIn("StatisticsScreen", "WinPercentLabel"), "33");
    EXPECT_EQ(world.LabelIn("StatisticsScreen", "CurrentStreakLabel"), "0");
    EXPECT_EQ(world.LabelIn("StatisticsScreen", "BestStreakLabel"), "1");
    // The win in the second row belongs to Bar2, as bars are numbered from 1, while the same count
    // sits at index 1 in the file.
    EXPECT_EQ(world.LabelIn("StatisticsScreen/ScreenObject/Card/Bar2", "Count"), "1");
    EXPECT_EQ(world.LabelIn("StatisticsScreen/ScreenObject/Card/Bar1", "Count"), "0");
    const float full = world.FindIn("StatisticsScreen/ScreenObject/Card/Bar2", "Fill")->Rect().sizeDelta.x;
    const float none = world.FindIn("StatisticsScreen/ScreenObject/Card/Bar1", "Fill")->Rect().sizeDelta.x;
    // The comparison leaves room for an empty bar that still has some width.
    EXPECT_GT(full, 4 * none) << "the bars are proportional to their counts";
    player.TapIn("StatisticsScreen", "CloseButton");
    world.Seconds(0.5);
    EXPECT_EQ(world.OpenScreens().back(), "DashboardScreen");
}

// A share owns up to the hints: the letters hinted in the level, on the first line.
TEST(StatisticsFlowTest, AShareAfterHintsSaysSoOnItsFirstLine) {
    GameWorld world;
    Player player(world);
    world.Start();
    world.Seconds(0.5);
    player.Tap("CloseTutorialScreenButton");
    world.Seconds(0.5);
    // Read before the hints, because the guess below is built from it.
    const std::string word = Player::LevelWord();
    player.Tap("HintButton");
    world.Seconds(0.5);
    player.Tap("HintButton");
    world.Seconds(0.5);
    // The two hints have already filled the first two letters, so three are left to type.
    world.Guess(word.substr(2));
    // Covers both the wait for the result screen and the sequence after which its share button
    // appears.
    world.Seconds(8);
    ASSERT_EQ(world.OpenScreens().back(), "ResultScreen");
    // The closing braces pin hints as the last key of the last game and the game as the last entry
    // of the file.
    EXPECT_NE(player.StatisticsFile().find(R"("hints":2}})"), std::string::npos) << player.StatisticsFile();
    player.TapIn("ResultScreen", "ShareButton");
    const std::string shared = engine::Clipboard::Text();
    // Hinted letters do not use up a row: the word still counts as found in the first, 1/6, with
    // the hints named after the score.
    EXPECT_EQ(shared.substr(0, shared.find('\n')), "Fivefold 1 1/6 +2 hints") << shared;
}

} // namespace

/*
 * Drives level 2 to its sixth row and checks what a quit or a trip to the dashboard brings back.
 * Lost boards must return judged, locked and under the game-over pop-up, while an unsubmitted
 * sixth row must return editable. The tests compare what the player sees (row letters, row states,
 * open screens) with the raw text of the saved files. The last test writes those files by hand
 * before a restart, to cover boards that carry no loss flag.
 */
#include "PlaySceneTest.h"

#include <vector>

#include "app/Application.h"
#include "core/GuessEvaluation.h"
#include "core/KeyboardManager.h"
#include "core/LevelsDatabaseSO.h"
#include "core/StatisticsData.h"
#include "platform/io/FileIO.h"
#include "platform/loop/PlatformEvents.h"
#include "screens/MultiTargetButton.h"

using namespace fivefold_test;
using engine::KeyCode;
using Tessory::Managers::E_KeyCode;
using Tessory::Managers::KeyboardManager;

namespace {

// A level that ended in a loss stays lost across a quit: the player gets the game-over
// pop-up back, never a last row to type over.
class LostLevelFlowTest : public PlaySceneTest {
protected:
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int r = 0; r < 6; ++r) {
            rows.push_back(RowLetters(r));
        }
        return rows;
    }
    // After a loss: the quit saved the board as lost.
    void QuitAndPlayAgain() {
        world.Restart();
        // Read before the level is opened again, so the flag found is the one the quit wrote. The
        // search is on raw text, so it needs the JSON written without spaces.
        EXPECT_NE(
            engine::FileIO::ReadAll(world.Data() / "Data" / "SavedGameSO.qdat.dev").find(R"("isLost":true)"),
            std::string::npos);
        PlayFromDashboard();
        world.Seconds(1);
    }
    // Every way a player's press could reach the board: the physical keys, and the keys'
    // own path (as if nothing covered them).
    void TryToChangeTheLastRow() {
        engine::PlatformEvents keys{Application::Keyboard()};
        // If the row could be edited, a last row of CRANE would turn into CRAA, so the caller's
        // comparison of Rows() would show it. Each key gets a frame of its own to be handled.
        for (const KeyCode key : {KeyCode::Backspace, KeyCode::Backspace, KeyCode::A, KeyCode::Return}) {
            keys.PressKey(key);
            world.Frames(1);
        }
        for (const E_KeyCode key : {E_KeyCode::Backspace, E_KeyCode::Backspace, E_KeyCode::A}) {
            KeyboardManager::Instance()->KeyPressed(key);
            world.Frames(1);
        }
        // Calling the handlers directly goes past the disabled submit button, so the board itself
        // has to refuse.
        Board().SubmitButton();
        Board().NotAWordButton();
        Board().HintButton();
        // Gives a wrongly accepted action time to play out before the caller looks at the board.
        world.Seconds(2);
    }
    // Returns the whole file as text, so comparing two readings catches a change in any field.
    std::string StatisticsFile() const {
        return engine::FileIO::ReadAll(world.Data() / "Data" / "StatisticsData.qdat.dev");
    }
};

TEST_F(LostLevelFlowTest, ALossComesBackAsTheGameOverPopUpAndEndsOnlyByTryAgainOrTheReveal) {
    PlayingAt(2);
    LoseTheLevel();
    ASSERT_EQ(Queue(), "GameScreen,GameOverScreen");
    const std::vector<std::string> lost = Rows();
    const std::string statistics = StatisticsFile();

    QuitAndPlayAgain();
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
    EXPECT_EQ(Rows(), lost);
    for (int r = 0; r < 6; ++r) {
        // B marks a box that was typed but not judged; none may be left in a lost board.
        EXPECT_EQ(RowStates(r).find('B'), std::string::npos) << "row " << r << " judged again";
    }
    EXPECT_TRUE(Board().IsLevelLost());
    EXPECT_FALSE(Board().submitButton->IsInteractable());
    TryToChangeTheLastRow();
    EXPECT_EQ(Rows(), lost);
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
    EXPECT_EQ(StatisticsFile(), statistics);

    // Try again: the same level on an empty board, played as usual.
    ASSERT_TRUE(world.Tap("TryAgainButton"));
    world.Seconds(0.6);
    // The result is ignored here, so the test goes on whether or not an ad came up.
    world.WatchAd();
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(Progress().CurrentLevel(), 2);
    EXPECT_EQ(Board().CurrentRow(), 0);
    world.Type("CR");
    EXPECT_EQ(RowLetters(0), "CR");

    // Lost again, in other words, and the quit brings back this loss.
    ASSERT_TRUE(world.Tap("KeyBackspace"));
    // The two typed letters must go first, or the next guess would start in the third box.
    ASSERT_TRUE(world.Tap("KeyBackspace"));
    for (int row = 0; row < 6; ++row) {
        // The words run backwards, row 0 taking WrongWord(5) and row 5 WrongWord(0), so that this
        // loss can be told from the first one.
        world.Guess(WrongWord(5 - row));
    }
    world.Seconds(1);
    ASSERT_EQ(Queue(), "GameScreen,GameOverScreen");
    const std::vector<std::string> lostAgain = Rows();
    ASSERT_NE(lostAgain, lost);
    QuitAndPlayAgain();
    EXPECT_EQ(Queue(), "GameScreen,GameOverScreen");
    EXPECT_EQ(Rows(), lostAgain);

    // The reveal finishes it as a skip.
    const int intelligence = Progress().Intelligence();
    // A single tap may not bring up the ad, so it is repeated every 0.6 seconds, at most 20 times
    // or about 12 seconds. The assertion after the loop fails if no ad ever came.
    for (int i = 0; i < 20 && !world.IsAdShown(); ++i) {
        world.Tap("RevealAndNextButton");
        world.Seconds(0.6);
    }
    ASSERT_TRUE(world.WatchAd());
    world.Seconds(5);
    // Takes the name of the top screen: "GameScreen,ResultScreen" gives "ResultScreen". Without a
    // comma, npos + 1 wraps to 0 and the whole string is compared.
    EXPECT_EQ(Queue().substr(Queue().rfind(',') + 1), "ResultScreen");
    EXPECT_EQ(Progress().CurrentLevel(), 3);
    EXPECT_EQ(Progress().Intelligence(), intelligence + 17);
    // Two losses and a reveal on the same level count as one game played and none won. The match
    // needs these two fields to come first in their object, in this order.
    EXPECT_NE(StatisticsFile().find(R"({"_gamesPlayed":1,"_gamesWon":0,)"), std::string::npos)
        << "still one loss: " << StatisticsFile();
}

TEST_F(LostLevelFlowTest, ASixthRowLeftUnsubmittedComesBackToBeEditedAndCanWin) {
    PlayingAt(2);
    for (int row = 0; row < 5; ++row) {
        world.Guess(WrongWord(row));
    }
    // Type, unlike Guess, does not submit, so the sixth row is full but not judged when the player
    // leaves.
    world.Type(WrongWord(5));
    ASSERT_TRUE(world.Tap("BackButton"));
    world.Seconds(0.6);
    world.WatchAd();
    world.Seconds(1);
    ASSERT_EQ(Queue(), "DashboardScreen");

    PlayFromDashboard();
    world.Seconds(1);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_FALSE(Board().IsLevelLost());
    EXPECT_EQ(RowLetters(5), WrongWord(5));
    // Unjudged boxes are what tell this board from a lost one, which also has six full rows.
    EXPECT_EQ(RowStates(5), "BBBBB");
    EXPECT_TRUE(Board().submitButton->IsInteractable());
    // Emptying the row shows that it can still be edited, and makes room for the winning word.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(world.Tap("KeyBackspace"));
    }
    world.Guess(LevelWord());
    world.Seconds(1.5);
    EXPECT_EQ(Queue(), "ResultScreen");
    EXPECT_EQ(Progress().CurrentLevel(), 3);
}

// Boards saved before a loss was recognised hold the same six rows: they come back lost
// when the statistics of that version counted this very loss, and as typed otherwise.
TEST_F(LostLevelFlowTest, AnEarlierVersionsSixRowBoardIsLostOnlyWhenItsLossWasCounted) {
    StartAt(2);
    world.Seconds(0.5);
    const std::string word = Tessory::Data::DataManager::LevelsDatabase().GetLevelWord(2);
    const std::vector<std::string> guesses = {"CRANE", "SLATE", "MOUSE", "PLANT", "BRICK", "GHOST"};
    // With the level word among the guesses the board would hold a win, and the cases below would
    // mean nothing.
    ASSERT_EQ(std::find(guesses.begin(), guesses.end(), word), guesses.end());

    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    nlohmann::ordered_json finished = nlohmann::ordered_json::array();
    // Each guess is written in two shapes: letter by letter with key codes for the saved board,
    // and as a word with its states for the statistics.
    for (const std::string& guess : guesses) {
        nlohmann::ordered_json letters = nlohmann::ordered_json::array();
        for (const char c : guess) {
            const std::string name(1, c);
            letters.push_back({{"letterString", name},
                               {"letterCode", static_cast<int>(*Tessory::Managers::ParseKeyCode(name))}});
        }
        rows.push_back({{"wordData", letters}});
        std::string states;
        for (const auto state : Tessory::Managers::GuessEvaluation::Evaluate(word, guess)) {
            states += "?NIC"[static_cast<int>(state)];
        }
        finished.push_back({{"letters", guess}, {"states", states}});
    }
    nlohmann::ordered_json hints = nlohmann::ordered_json::array();
    for (int i = 0; i < 5; ++i) {
        hints.push_back({{"isHint", false}});
    }
    // There is no isLost entry here, so the game has to settle the question from the statistics
    // file.
    const std::string savedGame = nlohmann::ordered_json{
        {"levelWord", word},
        {"hintStatus", hints},
        {"boardStatus",
         {{"rowsData", rows}}}}.dump();
    // The statistics file as it was written before it knew of hints.
    const auto statistics = [&](int p_level) {
        // Two games with one win leave one loss. The level number is the only part that differs
        // between the cases, and it goes into both the last counted level and the last game.
        return nlohmann::ordered_json{{"_gamesPlayed", 2},
                                      {"_gamesWon", 1},
                                      {"_currentStreak", 0},
                                      {"_bestStreak", 1},
                                      {"_guessDistribution", {0, 1, 0, 0, 0, 0}},
                                      {"_lastCountedLevel", p_level},
                                      {"_lastGame",
                                       {{"level", p_level},
                                        {"levelWord", word},
                                        {"rows", finished},
                                        {"outcome", 1},
                                        {"winRow", 0},
                                        {"isHardMode", false}}}}
            .dump();
    };
    struct Case {
        const char* why;
        std::string statistics; // empty: no statistics file
        bool lost;
    };
    const Case cases[] = {
        {"no statistics: the last row may never have been submitted", "", false},
        {"the statistics counted this loss", statistics(2), true},
        {"the statistics' loss is another level's", statistics(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::filesystem::path folder = world.Data() / "Data";
        // Clears what the case before left, so that the first case has no statistics at all;
        // removing a file that is not there is no error.
        std::filesystem::remove(folder / "StatisticsData.qdat.dev");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the restart reads it.
        std::ofstream(folder / "SavedGameSO.qdat.dev", std::ios::binary) << savedGame;
        if (!c.statistics.empty()) {
            std::ofstream(folder / "StatisticsData.qdat.dev", std::ios::binary) << c.statistics;
        }
        world.Restart();
        PlayFromDashboard();
        world.Seconds(1);
        EXPECT_EQ(Queue(), c.lost ? "GameScreen,GameOverScreen" : "GameScreen");
        EXPECT_EQ(Board().IsLevelLost(), c.lost);
        EXPECT_EQ(RowLetters(5), "GHOST");
        // A lost sixth row comes back judged, with no B left; otherwise it comes back as typed.
        EXPECT_EQ(RowStates(5).find('B') == std::string::npos, c.lost);
        EXPECT_EQ(Board().submitButton->IsInteractable(), !c.lost);
        // Back to the dashboard for the next case, with the board as it was.
        Screens().CloseAllScreens();
        Screens().ShowScreen(E_ScreenName::Dashboard);
        world.Seconds(1);
    }
}

} // namespace

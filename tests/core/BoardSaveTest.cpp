/*
 * Saves a board, restarts the game around it and checks that StartLevel brings back the same rows,
 * colours, keys and hints, or starts anew when there is nothing fit to restore. A save comes from
 * SaveBoardData or from the soft-close event, and both go to one record file under the world's
 * data folder. On a restore the judged rows are replayed one box a frame, which is why the tests
 * count reports and frames after the restart. Presses are held back until that replay is over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/BoardWorld.h"

using namespace Tessory::Managers;

namespace {

class BoardSaveTest : public BoardWorld {
protected:
    // The reports are cleared between the restart and the start of the level, so that the counts
    // in the tests hold the restore's replay and nothing from play before it.
    void RestartAndStart() {
        Restart();
        reports.clear();
        board->StartLevel();
    }
    std::map<char, E_LetterState> Keyboard() const {
        std::map<char, E_LetterState> keys;
        for (const char c : std::string("QWERTYUIOPASDFGHJKLZXCVBNM")) {
            keys[c] = KeyState(c);
        }
        return keys;
    }
};

TEST_F(BoardSaveTest, LeavingMidRowRestoresRowsColoursKeysAndHintsAndTypingGoesOn) {
    board->StartLevel();
    world->Guess("STARE");
    Tap("HintButton"); // C in row 1
    Type("LQ");
    Backspace();
    Backspace();
    // Row 1 becomes CRATE: the hinted C stays in box 0, and the erased L and Q must leave no trace
    // in what is saved.
    Type("RATE");
    Submit();
    Seconds(1.5);
    Type("SL"); // row 2, two letters
    Seconds(0.5);
    const auto keyboard = Keyboard();
    ASSERT_EQ(keyboard.at('C'), E_LetterState::CorrectSpot);
    const std::string row0 = RowStates(0);
    const std::string row1 = RowStates(1);

    board->SaveBoardData(); // the back button
    ASSERT_TRUE(SavedFile().has_value());
    RestartAndStart();
    EXPECT_EQ(LevelStarts(), 0); // a restored level logs no new start

    // Row 0 and row 1 flip on consecutive frames; the hinted C is reported green after each
    // replayed row, and after the unevaluated row 2.
    const long long f0 = Frame();
    Seconds(1);
    // Five boxes of row 0, the hinted C, five boxes of row 1, and the C twice more make 13. The C
    // at index 5 shares frame 5 with the first box of row 1, and the last two share frame 10.
    ASSERT_EQ(reports.size(), 13u);
    const long long frames[] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].frame, f0 + frames[i]) << i;
    }
    for (const std::size_t i : {5u, 11u, 12u}) {
        EXPECT_EQ(reports[i].code, E_KeyCode::C) << i;
        EXPECT_EQ(reports[i].state, E_LetterState::CorrectSpot) << i;
    }

    EXPECT_EQ(RowStates(0), row0);
    EXPECT_EQ(RowStates(1), row1);
    EXPECT_EQ(RowStates(2), "BBBBB");
    EXPECT_EQ(RowLetters(2), "SL   ");
    EXPECT_EQ(Keyboard(), keyboard);
    EXPECT_EQ(board->CurrentRow(), 2);
    // The index is that of the last letter typed: 1 for SL, and -1 for an empty row.
    EXPECT_EQ(board->LetterIndex().Index, 1);
    EXPECT_TRUE(HintAvailable());
    EXPECT_FALSE(board->submitButton->IsInteractable());
    EXPECT_TRUE((*board->hintStatus)[0].isHint);

    Backspace();
    Backspace();
    Type("CRANE");
    ASSERT_TRUE(SubmitAvailable());
    Submit();
    Seconds(1);
    EXPECT_EQ(LastAward(), AwardOfRow(2));
}

// Six full rows are saved alike whether the last was judged or only typed; the loss that
// the statistics counted tells them apart.
TEST_F(BoardSaveTest, SixFullRowsComeBackLostWhenTheLastWasJudgedAndReadyToSubmitWhenNot) {
    for (const bool judged : {true, false}) {
        SCOPED_TRACE(judged ? "the sixth row was judged" : "the sixth row was only typed");
        board->StartLevel();
        for (const char* word : {"STARE", "SLATE", "TRACE", "CRATE", "REACT"}) {
            world->Guess(word);
        }
        Type("PLUMB");
        if (judged) {
            Submit();
            Seconds(2);
            ASSERT_EQ(RequestCount("GameOver"), 1);
        }
        SoftCloseManager::OnBeforeSoftClose.Raise(); // paused, the game-over screen over the board
        ASSERT_TRUE(SavedFile().has_value());

        RestartAndStart();
        // Drops the game-over request from before the restart; the counts below must see only what
        // the restored board asks for.
        requests.clear();
        const long long f0 = Frame();
        Seconds(1);
        // Judged, all six rows are replayed, 6 x 5 reports. Only typed, the sixth row stays in its
        // base colours and the other five give 25.
        EXPECT_EQ(reports.size(), judged ? 30u : 25u);
        for (int r = 0; r < 5; ++r) {
            EXPECT_NE(RowStates(r), "BBBBB") << r;
        }
        EXPECT_EQ(RowStates(5) == "BBBBB", !judged);
        EXPECT_EQ(SavedWord(5), "PLUMB");
        EXPECT_EQ(board->IsLevelLost(), judged);
        EXPECT_EQ(SubmitAvailable(), !judged);
        EXPECT_FALSE(HintAvailable());
        if (judged) {
            // After the replay of six rows, the game-over delay of a loss in play.
            EXPECT_EQ(RequestCount("GameOver"), 1);
            EXPECT_EQ(RequestFrame("GameOver"), f0 + 30 + 30);
            Backspace();
            Type("A");
            EXPECT_EQ(SavedWord(5), "PLUMB") << "a lost row cannot be typed over";
        } else {
            EXPECT_EQ(RequestCount("GameOver"), 0);
            const long long f1 = Frame();
            Submit();
            Seconds(2);
            // The outcome at 60 frames and the game-over delay of 30, as for a sixth row that was
            // never saved and restored.
            EXPECT_EQ(RequestFrame("GameOver"), f1 + 90);
        }
        EXPECT_EQ(Completions(), 0);
        // The next round starts the level anew, as try again does.
        ScreensManager::Instance()->CloseCurrentScreen();
        Seconds(0.5);
        // Without this the second round would restore the first round's lost board instead of
        // starting an empty one.
        SavedGame().DeleteSavedGame();
        requests.clear();
    }
}

TEST_F(BoardSaveTest, ABoardSavedAfterAWrongGuessComesBackOnAnEmptyRow) {
    board->StartLevel();
    world->Guess("STARE");
    board->SaveBoardData();
    RestartAndStart();
    Seconds(0.5);
    // Row 0 alone is replayed; the empty row 1 has no box to report, and no hint was taken that
    // would add one.
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(board->CurrentRow(), 1);
    EXPECT_EQ(board->LetterIndex().Index, -1);
    EXPECT_TRUE(HintAvailable());
    EXPECT_FALSE(board->submitButton->IsInteractable());
    Type("CR");
    EXPECT_EQ(RowLetters(1), "CR   ");
    EXPECT_EQ(SavedWord(1), "CR");
}

TEST_F(BoardSaveTest, AFullRowOutsideTheDictionaryComesBackWithTheNotAWordButton) {
    board->StartLevel();
    Type("QQQQQ");
    board->SaveBoardData();
    RestartAndStart();
    EXPECT_TRUE(NotAWordShown());
    EXPECT_FALSE(board->submitButtonObject->ActiveSelf());
    Tap("NotAWordButton");
    EXPECT_EQ(board->CurrentWord(), "");
}

TEST_F(BoardSaveTest, AfterAWinTheOldRecordIsNoSavedGameAndTheNextLevelStartsFresh) {
    board->StartLevel();
    world->Guess("STARE");
    board->SaveBoardData();
    board->StartLevel(); // back on the game screen: restored, now sharing the record
    Seconds(0.5);
    world->Guess("CRANE");
    // The file stays on disk after the win, but its list of rows is empty, and such a record does
    // not count as a saved game. Whether the file exists therefore says nothing about whether
    // there is a board to restore.
    EXPECT_FALSE(SavedGame().Exists());
    const std::optional<std::string> file = SavedFile();
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(file->find("\"levelWord\":\"CRANE\""), std::string::npos);
    EXPECT_NE(file->find("\"rowsData\":[]"), std::string::npos);

    // A pause before the result screen opens must not save the won board.
    SoftCloseManager::OnBeforeSoftClose.Raise();
    board->SaveBoardData();
    EXPECT_EQ(SavedFile(), file);
    Seconds(1.5);

    ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
    Seconds(0.5);
    board->StartLevel();
    EXPECT_EQ(board->LevelWord(), "ABIDE");
    EXPECT_EQ(board->CurrentRow(), 0);
    EXPECT_EQ(RowLetters(0), "     ");
    EXPECT_EQ(KeyState('C'), E_LetterState::Base);
}

TEST_F(BoardSaveTest, SoftCloseSavesOnlyWhileTheGameScreenIsOpen) {
    board->StartLevel();
    Type("CR");
    ScreensManager::Instance()->CloseCurrentScreen();
    // Six frames are 0.1 s, so the fade is still running. The file is then removed, so that one
    // found after the full half second could only come from the second soft close.
    Frames(6);
    SoftCloseManager::OnBeforeSoftClose.Raise(); // still fading out: the screen counts as open
    ASSERT_TRUE(SavedFile().has_value());
    std::filesystem::remove(world->Data() / "Data" / "SavedGameSO.qdat.dev");
    Seconds(0.5);
    SoftCloseManager::OnBeforeSoftClose.Raise();
    EXPECT_FALSE(SavedFile().has_value());
    ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
    Seconds(0.5);
    SoftCloseManager::OnBeforeSoftClose.Raise();
    const std::optional<std::string> file = SavedFile();
    ASSERT_TRUE(file.has_value());
    // The text closes the list right after R, so it matches a row of exactly two letters. The
    // codes 21 and 3 are the places of C and R, counted from 0, in the string that Keyboard() goes
    // through.
    EXPECT_NE(
        file->find(
            R"({"wordData":[{"letterString":"C","letterCode":21},{"letterString":"R","letterCode":3}]})"),
        std::string::npos)
        << *file;
}

TEST_F(BoardSaveTest, ABrokenRecordIsReportedAndTheLevelStartsAnew) {
    // Row 0 holds the single letter S although a second row follows it. A row can be left only
    // when it is full, so no play leads to this record.
    const std::string broken =
        R"({"levelWord":"CRANE","hintStatus":[{"isHint":false},{"isHint":false},{"isHint":false},)"
        R"({"isHint":false},{"isHint":false}],"boardStatus":{"rowsData":[{"wordData":[)"
        R"({"letterString":"S","letterCode":11}]},{"wordData":[]}]}})";
    // Off the game screen, so the pause of the restart saves nothing over the record.
    ScreensManager::Instance()->CloseCurrentScreen();
    Seconds(0.5);
    std::ofstream(world->Data() / "Data" / "SavedGameSO.qdat.dev", std::ios::binary) << broken;
    // The progress is put on the second level, whose word is ABIDE, while the record names CRANE.
    // The level word below thus shows that nothing of the record was used.
    Progress().ReadJson({{"_currentLevel", 2}});
    Progress().SaveData();
    ClearLog();
    RestartAndStart();
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_NE(LoggedErrors()[0].find("row 0 holds 1 letters"), std::string::npos) << LoggedErrors()[0];
    EXPECT_EQ(board->LevelWord(), "ABIDE");
    EXPECT_EQ(board->CurrentRow(), 0);
    EXPECT_EQ(RowLetters(0), "     ");
    EXPECT_EQ(LevelStarts(), 1);
}

TEST_F(BoardSaveTest, PressesDuringTheRestoreAreHeldBack) {
    board->StartLevel();
    for (const char* word : {"STARE", "SLATE", "TRACE"}) {
        world->Guess(word);
    }
    board->SaveBoardData();
    RestartAndStart();
    ASSERT_TRUE(board->IsInputHeldBack());
    // Three rows take 15 frames to replay, so the presses begin while it runs. A Backspace that
    // got through could take a letter from a restored row, and a Q could land in the empty row 3.
    for (int i = 0; i < 10; ++i) {
        PhysicalKey(E_KeyCode::Q);
        PhysicalKey(E_KeyCode::Backspace);
        Frames(1);
    }
    Seconds(0.5);
    EXPECT_FALSE(board->IsInputHeldBack());
    EXPECT_EQ(SavedWord(0), "STARE");
    EXPECT_EQ(SavedWord(1), "SLATE");
    EXPECT_EQ(SavedWord(2), "TRACE");
    EXPECT_EQ(SavedWord(3), "");
    EXPECT_EQ(SavedGame().LimitsProblem(), "");
}

} // namespace

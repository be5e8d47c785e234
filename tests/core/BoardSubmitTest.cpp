/*
 * Submits guesses on a live board and checks what follows, frame by frame: five boxes flip 12
 * frames apart, and the outcome comes 60 frames after the press. From there a win asks for the
 * result screen after another 60 frames, a wrong guess opens the next row at once, and a wrong
 * sixth row asks for the game-over screen after 30. Other tests compare the states of boxes and
 * keys with a table of words, and press everything during a submission to see that nothing gets
 * through. Rows and boxes are counted from 0.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/BoardWorld.h"
#include "core/EvaluationCases.h"

using namespace Tessory::Managers;
using engine::HapticPreset;

namespace {

class BoardSubmitTest : public BoardWorld {
protected:
    // Five wrong guesses in rows 0 to 4, ending at the outcome of the fifth.
    void FiveWrongRows() {
        // None of the five is the level word CRANE, so the board is left on row 5, the last one,
        // still empty.
        for (const char* word : {"STARE", "SLATE", "TRACE", "CRATE", "REACT"}) {
            world->Guess(word);
        }
    }

    // Steps frame by frame until the level advances; the frame it did, or -1.
    long long LevelFrame(int p_maxFrames = 200) {
        // The level is read at the call, so the call has to come before the outcome; a level that
        // advanced earlier goes unseen and gives -1.
        const int start = Progress().CurrentLevel();
        for (int i = 0; i < p_maxFrames; ++i) {
            if (Progress().CurrentLevel() != start) {
                return Frame();
            }
            Frames(1);
        }
        return -1;
    }
};

TEST_F(BoardSubmitTest, AWinFlipsFiveBoxesThenDecidesAndOpensTheResultToTheFrame) {
    board->StartLevel();
    Type("CRANE");
    const long long f0 = Frame();
    Submit();
    EXPECT_FALSE(board->submitButton->IsInteractable());
    // The call itself steps the game to frame 60. The 1.5 s after it then reach frame 150, past
    // the result request at 120.
    EXPECT_EQ(LevelFrame(), f0 + 60); // the outcome at 1.0 s
    Seconds(1.5);

    ASSERT_EQ(reports.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reports[static_cast<std::size_t>(i)].frame, f0 + 12 * i) << "box " << i;
        EXPECT_EQ(reports[static_cast<std::size_t>(i)].state, E_LetterState::CorrectSpot);
    }
    EXPECT_EQ(reports[4].frame, f0 + 48); // the fifth flip at 0.8 s
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(LastAward(), AwardOfRow(0));
    // The level-end event still names the level just played.
    EXPECT_EQ(LevelEvents(engine::AnalyticsSdk::EventLevelEnd), std::vector<std::int64_t>{1});
    EXPECT_EQ(RequestFrame("CloseGame"), f0 + 120);
    EXPECT_EQ(RequestFrame("Result"), f0 + 120);
    EXPECT_EQ(RequestCount("CloseGame"), 1);
    EXPECT_EQ(HapticFrame(HapticPreset::Success), f0 + 120);
    EXPECT_EQ(RequestFrame("GameOver"), -1);
    EXPECT_EQ(RowStates(0), "CCCCC");
}

TEST_F(BoardSubmitTest, LevelWordsAreAcceptedWhateverTheDictionaryHolds) {
    // The list holds a lower-case word, an empty one and one too long for a row, and not ABIDE.
    // Both level words must be accepted all the same.
    for (const std::vector<std::string>& dictionary : {std::vector<std::string>{"crane", "", "TOOLONG"}}) {
        SCOPED_TRACE(dictionary.size());
        dictionaryWords = dictionary;
        Tessory::Data::DataManager::WordsDictionary().SetWordsDatabase(dictionaryWords);
        SetLevelWords({"CRANE", "ABIDE"});
        board->StartLevel();
        Type("ABIDE"); // another level's word: a guess like any other
        EXPECT_FALSE(NotAWordShown());
        Submit();
        Seconds(1.5);
        EXPECT_EQ(Completions(), 0);
        Type("CRANE");
        EXPECT_FALSE(NotAWordShown());
        Submit();
        Seconds(2.5);
        EXPECT_EQ(Completions(), 1) << "the level can be won";
        Progress().ResetData();
    }
}

TEST_F(BoardSubmitTest, AWrongGuessMovesToTheNextRowAtOneSecond) {
    board->StartLevel();
    Type("STARE");
    const long long f0 = Frame();
    Submit();
    // One frame short of the outcome, so that a move even a single frame early fails here.
    Frames(59);
    EXPECT_EQ(board->CurrentRow(), 0);
    Frames(1);
    EXPECT_EQ(Frame(), f0 + 60);
    EXPECT_EQ(board->CurrentRow(), 1);
    EXPECT_EQ(board->boardStatus->rowsData.size(), 2u);
    EXPECT_EQ(board->LetterIndex().Index, -1);
    EXPECT_TRUE(HintAvailable());
    EXPECT_FALSE(board->submitButton->IsInteractable());
    Seconds(0.5);
    // S and T are not in CRANE, A and E stand in their own places, and R is in the word but
    // belongs in box 1.
    EXPECT_EQ(RowStates(0), "NNCIC"); // CRANE / STARE
    Type("CR");
    EXPECT_EQ(RowLetters(1), "CR   ");
    EXPECT_EQ(Completions(), 0);
}

TEST_F(BoardSubmitTest, AWrongSixthRowOpensGameOverAtOneAndAHalfSecondsAndTouchesNoProgress) {
    board->StartLevel();
    FiveWrongRows();
    ASSERT_EQ(board->CurrentRow(), 5);
    Type("PLUMB");
    const long long f0 = Frame();
    Submit();
    Seconds(3);
    // The outcome at 60 frames and 30 more, half the wait that a win has before its result screen.
    EXPECT_EQ(RequestFrame("GameOver"), f0 + 90);
    EXPECT_EQ(HapticFrame(HapticPreset::Failure), f0 + 90);
    EXPECT_EQ(RequestCount("CloseGame"), 0);
    EXPECT_EQ(RequestCount("Result"), 0);
    EXPECT_EQ(Completions(), 0);
    EXPECT_FALSE(SavedFile().has_value());
    EXPECT_TRUE(ScreensManager::Instance()->gameScreen->IsScreenOpen());
    // The board keeps its boxes under the game-over screen.
    EXPECT_EQ(board->boardStatus->rowsData.size(), 6u);
    EXPECT_EQ(RowStates(5), "NNNNN");
}

TEST_F(BoardSubmitTest, TheCompletionTypeIsTheRowOfTheWin) {
    for (const int wrongRows : {2, 5}) {
        SCOPED_TRACE(wrongRows);
        SetLevelWords({"CRANE"});
        // Completions add up over the rounds, so each round compares with the count it started
        // from.
        const int before = Completions();
        ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
        Seconds(0.5);
        board->StartLevel();
        const char* words[] = {"STARE", "SLATE", "TRACE", "CRATE", "REACT"};
        for (int i = 0; i < wrongRows; ++i) {
            world->Guess(words[i]);
        }
        world->Guess("CRANE");
        EXPECT_EQ(Completions(), before + 1);
        EXPECT_EQ(LastAward(), AwardOfRow(wrongRows)); // ThirdTry, SixthTry
        Seconds(1.5);
    }
}

TEST_F(BoardSubmitTest, RepeatedLetterTableThroughTheBoardAndTheKeys) {
    // The guesses go into the dictionary first; one outside it could not be submitted, and its row
    // would stay without states.
    for (const EvaluationCase& c : EVALUATION_CASES) {
        AddWords({c.guess});
    }
    for (const EvaluationCase& c : EVALUATION_CASES) {
        SCOPED_TRACE(std::string(c.levelWord) + " / " + c.guess);
        SetLevelWords({c.levelWord});
        ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
        Seconds(0.5);
        board->StartLevel();
        world->Guess(c.guess);
        Seconds(0.5);
        EXPECT_EQ(RowStates(0), c.boxes);

        // Each key shows the best state its letter got, in the colour of that state.
        std::istringstream keys(c.keys);
        std::string entry;
        while (keys >> entry) {
            // An entry is a letter, one separating character and a state letter, so the state is
            // at index 2; spaces part the entries.
            const char letter = entry[0];
            const char expected = entry[2];
            EXPECT_EQ(StateLetter(KeyState(letter)), expected) << letter;
            EXPECT_TRUE(SameColor(KeyColor(letter), ColorOf(KeyState(letter), KeyOf(letter)))) << letter;
        }
        Seconds(2); // past a win's result request
    }
}

TEST_F(BoardSubmitTest, EveryBoxReportsItsLetterInBoxOrderAndTheOverflowIsLogged) {
    AddWords({"EERIE"});
    board->StartLevel();
    Type("EERIE");
    ClearLog();
    Submit();
    Seconds(1);
    ASSERT_EQ(reports.size(), 5u);
    const E_KeyCode codes[] = {E_KeyCode::E, E_KeyCode::E, E_KeyCode::R, E_KeyCode::I, E_KeyCode::E};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(reports[i].code, codes[i]);
    }
    EXPECT_EQ(StatesText(std::vector<E_LetterState>{reports[0].state, reports[1].state, reports[2].state,
                                                    reports[3].state, reports[4].state}),
              "NNINC");
    // The order fits exact matches being taken first: E in box 4 is no overflow, the E's in boxes
    // 0 and 1 are, and R in box 2 is not. I, which CRANE lacks, has no line.
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{"E  ::  False", "E  ::  True", "E  ::  True", "R  ::  False"}));
    EXPECT_FALSE(board->IsLetterOverflow());
}

// The player's presses are held back from the submit press until the submission ends; the
// evaluated row keeps its letters, and a save meanwhile stays within the saved-game limits.
TEST_F(BoardSubmitTest, PressesDuringASubmissionAreHeldBack) {
    board->StartLevel();
    Type("STARE");
    Submit();
    const auto hapticsBefore = Haptics().size();
    const int coinsBefore = Progress().Coins();
    // Nine rounds, the last at frame 54, stay short of the outcome at 60. Each tries the screen
    // keys, the physical keys, the buttons and the board's methods called directly, since every
    // way in must be held back.
    for (int elapsed = 6; elapsed < 60; elapsed += 6) {
        Frames(6);
        ASSERT_TRUE(board->IsInputHeldBack());
        Backspace();
        PhysicalKey(E_KeyCode::Backspace);
        Tap("KeyQ");
        PhysicalKey(E_KeyCode::Z);
        Tap("HintButton");
        Tap("SkipButton");
        Submit();
        board->SubmitButton();
        board->HintButton();
        board->NotAWordButton();
    }
    board->SaveBoardData();
    EXPECT_EQ(SavedGame().LimitsProblem(), "");
    Seconds(0.5);

    EXPECT_FALSE(board->IsInputHeldBack());
    EXPECT_EQ(SavedWord(0), "STARE");
    EXPECT_EQ(RowStates(0), "NNCIC");
    // Five reports mean that the repeated submits started no second evaluation. The haptics were
    // counted after the first submit, so its own are not among those compared.
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(Haptics().size(), hapticsBefore);
    EXPECT_EQ(Progress().Coins(), coinsBefore);
    EXPECT_EQ(ads->Rewarded().showCalls, 0);
    EXPECT_EQ(board->CurrentRow(), 1);
    EXPECT_EQ(board->boardStatus->rowsData.size(), 2u);

    board->SaveBoardData();
    // The board now ends in a new, empty row, which must be as fit to save as the full row was
    // during the submission.
    EXPECT_EQ(SavedGame().LimitsProblem(), "");
    Type("CR");
    Backspace();
    EXPECT_EQ(board->CurrentWord(), "C");
}

TEST_F(BoardSubmitTest, AfterAWinThePlayerCannotTypeIntoTheFinishedBoard) {
    board->StartLevel();
    world->Guess("CRANE");
    Seconds(1.0);
    // Guess ends at the outcome, and the result is asked for 1.0 s later, so the presses below
    // come just after that request.
    ASSERT_EQ(RequestCount("Result"), 1);
    // The game screen is still fading out, its keys on screen.
    Backspace();
    PhysicalKey(E_KeyCode::Backspace);
    Seconds(0.3);
    EXPECT_EQ(SavedWord(0), "CRANE");
    EXPECT_EQ(RowStates(0), "CCCCC");
}

} // namespace

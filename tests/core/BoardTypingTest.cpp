/*
 * Checks how a row is edited before it is submitted: typing, erasing, the swap between the submit
 * and not-a-word buttons, and when a hint is offered. The tests use the shared fixture directly,
 * tap the on-screen keys and compare the board's own word with what the boxes show. Waits of 0.3 s
 * let the letter animations settle before boxes are read. The last test stands apart from the
 * board and checks haptics alone.
 */
#include <gtest/gtest.h>

#include "core/BoardWorld.h"
#include "platform/io/LogCapture.h"

using namespace Tessory::Managers;
using engine::HapticPreset;

namespace {

using BoardTypingTest = BoardWorld;

TEST_F(BoardTypingTest, AFullRowOffersSubmitAndASixthLetterChangesNothing) {
    board->StartLevel();
    EXPECT_EQ(board->LevelWord(), "CRANE");
    EXPECT_EQ(LevelEvents(engine::AnalyticsSdk::EventLevelStart), std::vector<std::int64_t>{1});
    EXPECT_FALSE(SubmitAvailable());
    EXPECT_TRUE(HintAvailable());

    Type("STAR");
    EXPECT_EQ(board->CurrentWord(), "STAR");
    EXPECT_FALSE(board->IsWordComplete());
    EXPECT_FALSE(SubmitAvailable());
    EXPECT_TRUE(HintAvailable());

    Type("E");
    EXPECT_TRUE(board->IsWordComplete());
    EXPECT_TRUE(SubmitAvailable());
    EXPECT_FALSE(NotAWordShown());
    EXPECT_FALSE(HintAvailable());

    // The row is full, so the board drops this letter: the key still makes its sound, giving six,
    // but there are only five haptics.
    Type("S");
    Seconds(0.3);
    EXPECT_EQ(board->CurrentWord(), "STARE");
    EXPECT_EQ(RowLetters(0), "STARE");
    EXPECT_EQ(Haptics(), std::vector<HapticPreset>(5, HapticPreset::LightImpact));
    // Keys tap with their own sound; the board adds none.
    EXPECT_EQ(SoundFrames("Key").size(), 6u);
    EXPECT_TRUE(SoundFrames("Hint").empty());
}

TEST_F(BoardTypingTest, BackspaceErasesTheLastLetterAndNothingOnAnEmptyRow) {
    board->StartLevel();
    // The refused erase gives no haptic but still makes its sound, which is why two Erase sounds
    // are counted further down.
    Backspace();
    Frames(1);
    EXPECT_TRUE(Haptics().empty());

    Type("CRA");
    Backspace();
    Seconds(0.3);
    EXPECT_EQ(board->CurrentWord(), "CR");
    EXPECT_EQ(board->LetterIndex().Index, 1);
    EXPECT_EQ(RowLetters(0), "CR   ");
    EXPECT_EQ(Haptics().back(), HapticPreset::SoftImpact);
    EXPECT_EQ(SoundFrames("Erase").size(), 2u);
    // The erased letter shrank away on the neutral layer, which stays.
    EXPECT_TRUE(Box(0, 2).blackGroup->ActiveSelf());
    EXPECT_FLOAT_EQ(Box(0, 2).blackLetterRectTransform->localScale.x, 0);
}

TEST_F(BoardTypingTest, AWordOutsideTheDictionaryShowsTheNotAWordButton) {
    board->StartLevel();
    Type("QQQQQ");
    EXPECT_FALSE(board->submitButtonObject->ActiveSelf());
    EXPECT_TRUE(NotAWordShown());

    Backspace();
    Frames(1);
    // The submit button is back in place but disabled, since the row now holds four letters.
    EXPECT_TRUE(board->submitButtonObject->ActiveSelf());
    EXPECT_FALSE(board->submitButton->IsInteractable());
    EXPECT_FALSE(NotAWordShown());

    // Completes QQQQQ again, so the not-a-word button returns and can be tapped.
    Type("Q");
    ASSERT_TRUE(NotAWordShown());
    const auto hapticsBefore = Haptics().size();
    Tap("NotAWordButton");
    Seconds(0.3);
    EXPECT_EQ(board->CurrentWord(), "");
    EXPECT_EQ(board->LetterIndex().Index, -1);
    EXPECT_EQ(RowLetters(0), "     ");
    EXPECT_TRUE(board->submitButtonObject->ActiveSelf());
    EXPECT_FALSE(NotAWordShown());
    EXPECT_EQ(Haptics().size(), hapticsBefore);
    // The hint stays unavailable, as it was for the full row, until a letter is typed.
    EXPECT_FALSE(HintAvailable());
    Type("C");
    EXPECT_TRUE(HintAvailable());
}

TEST_F(BoardTypingTest, TheLevelWordIsLoggedLetterByLetter) {
    SetLevelWords({"SPEED"});
    ClearLog();
    board->StartLevel();
    const auto logged = Logged();
    // Each distinct letter has one line, in order of first appearance, so the two E of SPEED share
    // a line with count 2.
    const std::vector<std::string> expected = {"[LevelWord]  S  :  1", "[LevelWord]  P  :  1",
                                               "[LevelWord]  E  :  2", "[LevelWord]  D  :  1"};
    EXPECT_EQ(std::vector<std::string>(logged.begin(), logged.begin() + 4), expected);
}

TEST_F(BoardTypingTest, ALevelWordThatIsNotPlayableIsReportedAndNeverCrashesTheBoard) {
    SetLevelWords({"CRA"});
    board->StartLevel();
    ASSERT_FALSE(LoggedErrors().empty());
    EXPECT_NE(LoggedErrors().front().find("\"CRA\""), std::string::npos) << LoggedErrors().front();
    // CRAZY must be in the dictionary, or the row could not be submitted.
    AddWords({"CRAZY"});
    Type("CRAZY");
    Submit();
    Seconds(1.0);
    // The first three letters match CRA in place; Z and Y have no letter to match and count as not
    // in the word.
    EXPECT_EQ(RowStates(0), "CCCNN");
    // Nothing is asserted after this: the test passes if the hint and the two seconds that follow
    // run without a crash.
    board->HintAction(true);
    Seconds(2);
}

} // namespace

namespace {

TEST(HapticsTest, WithoutAnActuatorEveryPresetIsADebugLine) {
    // The capture has to exist before the first Play, or the early lines would be missed.
    engine::LogCapture log;
    // With recording off, presets go to the log and leave the recorded list empty; the board tests
    // run with it on.
    engine::Haptics::SetRecording(false);
    for (const auto preset : {HapticPreset::LightImpact, HapticPreset::SoftImpact, HapticPreset::Success,
                              HapticPreset::Failure}) {
        engine::Haptics::Play(preset);
    }
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"[Haptics] LightImpact", "[Haptics] SoftImpact",
                                                     "[Haptics] Success", "[Haptics] Failure"}));
    EXPECT_EQ(log.CountLevel(spdlog::level::debug), 4u);
    EXPECT_TRUE(engine::Haptics::Recorded().empty());
}

} // namespace

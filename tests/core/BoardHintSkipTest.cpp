/*
 * Drives a live board through its hint and skip buttons and checks the row, the coins, the keys
 * and the requests for other screens. The expected letters come from the level word, CRANE at
 * first, so a hint for a given box is known in advance. Times are counted in frames, 60 to a
 * second, from a frame noted at a press or a reward. A skip goes from the button to a rewarded ad,
 * and only its reward starts the reveal, which types the word and submits it with the timing of a
 * player's own submission.
 */
#include <gtest/gtest.h>

#include "core/BoardWorld.h"
#include "core/EvaluationCases.h"

using namespace Tessory::Managers;
using engine::HapticPreset;

namespace {

class BoardHintSkipTest : public BoardWorld {
protected:
    // p_position is a box index from 0 to 4, since a hint belongs to a position in the row. The
    // cast would turn a negative value into a huge index.
    bool Hinted(int p_position) const {
        return (*board->hintStatus)[static_cast<std::size_t>(p_position)].isHint;
    }
};

TEST_F(BoardHintSkipTest, APaidHintTypesTheNextLetterFlashesItAndColoursItsKey) {
    SetCoins(125);
    int coinEvents = 0;
    auto coinsSubscription = Tessory::Data::GameplayData::OnCoinsModify.Join([&](int) { ++coinEvents; });
    board->StartLevel();
    Tap("HintButton");
    EXPECT_EQ(Progress().Coins(), 0);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_EQ(board->CurrentWord(), "C");
    EXPECT_TRUE(Hinted(0));
    EXPECT_EQ(SoundFrames("Click").size(), 1u);
    EXPECT_EQ(SoundFrames("Hint").size(), 1u);
    EXPECT_EQ(Haptics(), std::vector<HapticPreset>{HapticPreset::LightImpact});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, E_KeyCode::C);
    EXPECT_EQ(reports[0].state, E_LetterState::CorrectSpot);
    EXPECT_TRUE(HintAvailable());

    // The hint letter is over the box from 0.2 s to 1.2 s.
    engine::CanvasGroup& overlay = *Box(0, 0).hintCanvasGroup;
    EXPECT_EQ(Box(0, 0).hintLetterLabel->text, "C");
    // The three looks fall at about 0.15, 0.7 and 1.3 s: before, inside and after the time the
    // letter shows, well away from its edges.
    Seconds(0.15);
    EXPECT_FLOAT_EQ(overlay.alpha, 0);
    Seconds(0.55);
    EXPECT_FLOAT_EQ(overlay.alpha, 1);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(overlay.alpha, 0);
    EXPECT_EQ(KeyState('C'), E_LetterState::CorrectSpot);
}

TEST_F(BoardHintSkipTest, WithoutEnoughCoinsTheHintOpensTheNoCoinsScreen) {
    SetCoins(124);
    int coinEvents = 0;
    auto coinsSubscription = Tessory::Data::GameplayData::OnCoinsModify.Join([&](int) { ++coinEvents; });
    board->StartLevel();
    Tap("HintButton");
    EXPECT_EQ(RequestCount("NoCoins"), 1);
    EXPECT_EQ(Progress().Coins(), 124);
    EXPECT_EQ(board->CurrentWord(), "");
    EXPECT_FALSE(Hinted(0));

    // The no-coins screen's reward gives the hint for free.
    ScreensManager::Instance()->CloseCurrentScreen();
    board->HintAction(true);
    EXPECT_EQ(Progress().Coins(), 124);
    EXPECT_EQ(coinEvents, 0);
    EXPECT_EQ(board->CurrentWord(), "C");
}

TEST_F(BoardHintSkipTest, AHintTakesThePositionNotTheLettersTyped) {
    board->StartLevel();
    Type("XYZ");
    Tap("HintButton");
    // Three letters are typed, so the hint fills position 3 with CRANE's N, although X, Y and Z
    // are all wrong.
    EXPECT_EQ(board->CurrentWord(), "XYZN");
    EXPECT_TRUE(Hinted(3));
    EXPECT_TRUE(HintAvailable());

    Backspace();
    Backspace();
    Frames(1);
    Tap("HintButton");
    EXPECT_EQ(board->CurrentWord(), "XYA");
    EXPECT_TRUE(Hinted(2));
}

TEST_F(BoardHintSkipTest, AHintIntoTheFifthBoxCompletesTheWordAndIsTheLastOfTheRow) {
    board->StartLevel();
    Type("CRAN");
    Tap("HintButton");
    EXPECT_EQ(board->CurrentWord(), "CRANE");
    EXPECT_FALSE(HintAvailable());
    EXPECT_TRUE(SubmitAvailable());

    // A full row takes no hint, whatever calls it: no coins go for nothing.
    const int coinsBefore = Progress().Coins();
    // Both are called directly, past the button's own off state: the paid way must not charge, and
    // the free one must not add a sixth letter.
    board->HintButton();
    board->HintAction(true);
    EXPECT_EQ(Progress().Coins(), coinsBefore);
    EXPECT_EQ(board->CurrentWord(), "CRANE");

    Submit();
    Seconds(1);
    EXPECT_EQ(LastAward(), AwardOfRow(0));
}

TEST_F(BoardHintSkipTest, ShowHintsInRowFlashesEveryHintedPositionAgain) {
    board->StartLevel();
    Tap("HintButton");
    Type("X");
    Tap("HintButton");
    ASSERT_TRUE(Hinted(0));
    ASSERT_TRUE(Hinted(2));
    reports.clear();
    const long long f0 = Frame();
    board->ShowHintsInRow(0.5f);
    Seconds(1.5);
    // The half-second delay puts box 0 at frame 30. Box 2 follows 24 frames later, 12 for each
    // position, so the unhinted X in box 1 keeps its turn in the timing but sends no report.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].frame, f0 + 30);
    EXPECT_EQ(reports[0].code, E_KeyCode::C);
    EXPECT_EQ(reports[1].frame, f0 + 54);
    EXPECT_EQ(reports[1].code, E_KeyCode::A);
}

TEST_F(BoardHintSkipTest, SkipErasesTheRowTypesTheWordAndCompletesAsASkipToTheFrame) {
    board->StartLevel();
    world->Guess("STARE");
    Type("SL");
    Tap("SkipButton");
    EXPECT_FALSE(board->skipButton->IsInteractable());
    // Counted after the tap, so that the reveal's five letters are the only light haptics expected
    // from here on; a press of the player's that got through would add to them.
    const auto lightBefore = HapticFrames(HapticPreset::LightImpact).size();
    reports.clear();
    WatchRewardedAd();

    // Measured from the reward, which starts the reveal by blocking the game screen.
    const long long r0 = RequestFrame("Block");
    ASSERT_GT(r0, 0);
    ASSERT_LT(Frame() - r0, 30);
    EXPECT_EQ(RowLetters(1), "     ");
    EXPECT_EQ(board->CurrentWord(), "");
    EXPECT_TRUE(board->IsInputHeldBack());

    Frames(10);
    Backspace(); // the player's presses wait; the reveal's own typing goes on
    PhysicalKey(E_KeyCode::Q);
    long long levelAt = -1;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (levelAt < 0 && Completions() == 1) {
            levelAt = Frame();
        }
    }

    const auto light = HapticFrames(HapticPreset::LightImpact);
    // Has to stop the test on a mismatch: with fewer than five entries, end() - 5 would point
    // before the start of the vector.
    ASSERT_EQ(light.size(), lightBefore + 5);
    const std::vector<long long> typed(light.end() - 5, light.end());
    // The first letter comes at 0.5 s and the others 12 frames apart. The submission is 12 frames
    // after the fifth, its outcome 60 frames later at 150, and the result another 60 later at 210.
    EXPECT_EQ(typed, (std::vector<long long>{r0 + 30, r0 + 42, r0 + 54, r0 + 66, r0 + 78}));
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0].frame, r0 + 90); // the submission at 1.5 s
    EXPECT_EQ(levelAt, r0 + 150);
    EXPECT_EQ(LastAward(), SKIP_AWARD); // not the second row's 85
    EXPECT_EQ(RequestFrame("Result"), r0 + 210);
    EXPECT_EQ(RowStates(1), "CCCCC");
    EXPECT_EQ(SavedWord(1), "CRANE");
}

TEST_F(BoardHintSkipTest, AnUnwatchedAdLeavesSkipOffUntilARewardedAdLoads) {
    board->StartLevel();
    EXPECT_FALSE(board->skipLoaderObject->ActiveSelf());
    EXPECT_TRUE(board->skipButton->IsInteractable());

    Tap("SkipButton");
    WatchRewardedAd(false); // closed before the end: no reward
    Seconds(2);
    EXPECT_FALSE(board->skipButton->IsInteractable());
    EXPECT_EQ(RequestCount("Block"), 0);
    EXPECT_EQ(board->CurrentWord(), "");

    // The next level starts while the new ad is still loading: the loader shows.
    board->StartLevel();
    EXPECT_TRUE(board->skipLoaderObject->ActiveSelf());
    EXPECT_FALSE(board->skipButton->IsInteractable());
    LoadRewardedAd();
    EXPECT_FALSE(board->skipLoaderObject->ActiveSelf());
    EXPECT_TRUE(board->skipButton->IsInteractable());
}

TEST_F(BoardHintSkipTest, TheRevealFinishesALostLevelAndAWordTheDictionaryLacks) {
    SetLevelWords({"JAZZY"});
    board->StartLevel();
    Type("ZZZZZ");
    EXPECT_TRUE(NotAWordShown());
    // Called directly, because the submit button gives way to the not-a-word button. No report
    // after 1.2 s means that no evaluation began.
    board->SubmitButton();
    Seconds(1.2);
    EXPECT_TRUE(reports.empty());
    Tap("NotAWordButton");
    for (const char* word : {"STARE", "SLATE", "TRACE", "CRATE", "REACT", "PLUMB"}) {
        world->Guess(word);
    }
    Seconds(0.5);
    ASSERT_EQ(RequestCount("GameOver"), 1);

    // All six rows are used, so the reveal has to replace PLUMB in row 5. The lost level then
    // counts as one completion with the skip award.
    board->RevealWord(); // the game-over screen's reveal reward
    Seconds(4);
    EXPECT_EQ(SavedWord(5), "JAZZY");
    EXPECT_EQ(RowStates(5), "CCCCC");
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(LastAward(), SKIP_AWARD);
    EXPECT_EQ(RequestCount("Result"), 1);
}

TEST_F(BoardHintSkipTest, ARewardDuringASubmissionWaitsForItsOutcome) {
    // Skip pressed, then the row submitted before the ad showed; the reward comes while
    // the guess is still being revealed.
    board->StartLevel();
    Tap("SkipButton");
    Type("STARE");
    const long long f0 = Frame();
    Submit();
    WatchRewardedAd();
    ASSERT_TRUE(board->IsInputHeldBack()) << "the reward came after the submission";
    EXPECT_EQ(RequestCount("Block"), 0);
    Seconds(5); // the reveal from 1.0 s, its win at 3.5 s, the result at 4.5 s
    // The reveal waits for the outcome at frame 60. Its submission comes 90 frames later at 150,
    // the win at 210 and the result at 270, the same steps as in a reveal that did not wait.
    EXPECT_EQ(RequestFrame("Block"), f0 + 60);
    EXPECT_EQ(RequestFrame("Result"), f0 + 270);
    EXPECT_EQ(SavedWord(0), "STARE");
    EXPECT_EQ(SavedWord(1), "CRANE");
    EXPECT_EQ(Completions(), 1);
    EXPECT_EQ(LastAward(), SKIP_AWARD); // not the second row's 85

    // A reward after the word was found has nothing left to reveal.
    ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
    Seconds(0.5);
    board->StartLevel();
    LoadRewardedAd();
    Tap("SkipButton");
    Type("ABIDE");
    Submit();
    WatchRewardedAd();
    Seconds(4);
    EXPECT_EQ(Completions(), 2);
    EXPECT_EQ(LastAward(), AwardOfRow(0));
    // Still the one reveal of the first level: ABIDE had already won when the waiting reward's
    // turn came, so the award is that of the row.
    EXPECT_EQ(RequestCount("Block"), 1);
}

} // namespace

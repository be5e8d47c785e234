/*
 * Checks the game screen's entrance and exit animations and the buttons that leave it or cover it.
 * Rest() packs the animated values into one string, which the tests compare at exact frames
 * counted from the opening or the tap. Going back saves the board and queues the dashboard
 * together, at once or after an interstitial closes, and both back and help are held off while a
 * row is judged. Level 1 is used where no interstitial may come in between.
 */
#include "PlaySceneTest.h"

#include "core/SavedGameSO.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/GameScreen.h"

using namespace fivefold_test;
using Tessory::Managers::GameScreen;

namespace {

class GameScreenTest : public PlaySceneTest {
protected:
    static GameScreen& Game() { return *dynamic_cast<GameScreen*>(Screens().gameScreen); }

    // The first start: the game screen opens on the scene's first frame, the tutorial over it.
    void FirstStartAt(int p_level) {
        WriteProgress({{"_currentLevel", p_level}});
        world.Start();
    }

    // "scale alpha y" of the four animated groups, e.g. "1 - -", "1 1 -", "- 1 0", "- 1 0".
    static std::string Rest() {
        const GameScreen& g = Game();
        // to_string() writes six decimals and the cut at four characters drops the rest without
        // rounding: 0.999 becomes "0.99" and -199.5 becomes "-199". A tween just short of its end
        // therefore still differs from "1.00" or "-200", while an overshoot below 1.01 does not
        // show.
        const auto f = [](float p_value) { return std::to_string(p_value).substr(0, 4); };
        return f(g.levelGroupRectTransform->localScale.x) + "|" + f(g.boardCanvasGroup->alpha) + " " +
               f(g.boardRectTransform->localScale.x) + "|" + f(g.keyboardCanvasGroup->alpha) + " " +
               f(g.keyboardRectTransform->anchoredPosition.y) + "|" + f(g.bottomGroupCanvasGroup->alpha) +
               " " + f(g.bottomGroupRectTransform->anchoredPosition.y);
    }
};

TEST(GameScreenLevelLabelTest, WritesTheLevelInPlainDigits) {
    // 12345 has no space between its digits, unlike the dashboard, which writes 1234 as "LEVEL 1
    // 234".
    for (const auto& [level, text] : {std::pair{7, "LEVEL 7"}, std::pair{12345, "LEVEL 12345"}}) {
        GameWorld world;
        WriteProgress(world, {{"_currentLevel", level}});
        world.Start();
        world.Frames(1);
        EXPECT_EQ(world.Label("GameScreen/ScreenObject/LevelGroup/LevelLabel"), text);
    }
}

TEST_F(GameScreenTest, EntranceHidesEverythingThenBringsItInAfterAQuarterSecond) {
    FirstStartAt(3);
    const long long opened = Frame();
    const std::string hidden = "0.00|0.00 0.00|0.00 -200|0.00 -200";
    EXPECT_EQ(Rest(), hidden);
    world.Frames(14);
    EXPECT_EQ(Rest(), hidden);
    // The wait ends on frame 15; the half-second tweens begin one frame later.
    world.Frames(2);
    EXPECT_GT(Game().boardCanvasGroup->alpha, 0);
    EXPECT_GT(Game().keyboardRectTransform->anchoredPosition.y, -200);
    // This reaches frame 44. The wait of 15 frames and the 30 frames of the tweens add up to 45,
    // so one frame is still to go.
    world.Frames(28);
    EXPECT_NE(Rest(), "1.00|1.00 1.00|1.00 0.00|1.00 0.00");
    world.Frames(1);
    EXPECT_EQ(Frame(), opened + 45);
    EXPECT_EQ(Rest(), "1.00|1.00 1.00|1.00 0.00|1.00 0.00");
}

TEST_F(GameScreenTest, ExitShrinksAndLowersEverythingButLeavesTheAlphas) {
    PlayingAt(1);
    ASSERT_TRUE(world.Tap("BackButton"));
    const long long left = Frame();
    world.Frames(24);
    EXPECT_FALSE(Game().IsScreenOpen()); // the 0.4 s fade is over
    // The tweens last 30 frames and the fade 24, so they have to run on for six frames after the
    // screen counts as closed. Frame 29 is not yet at rest, frame 30 is.
    world.Frames(5);
    EXPECT_NE(Rest(), "0.00|1.00 0.00|1.00 -200|1.00 -200");
    world.Frames(1);
    EXPECT_EQ(Frame(), left + 30);
    EXPECT_EQ(Rest(), "0.00|1.00 0.00|1.00 -200|1.00 -200");
}

TEST_F(GameScreenTest, BackWithoutAnInterstitialSavesTheBoardAndShowsTheDashboardAtOnce) {
    PlayingAt(1); // never an interstitial on level 1
    world.Type("CR");
    ASSERT_TRUE(world.Tap("BackButton"));
    EXPECT_EQ(Queue(), "DashboardScreen");
    EXPECT_TRUE(Tessory::Data::DataManager::SavedGame().Exists());
    // The board keeps its letters when the screen is left; the check after the return shows that
    // they are there again for the player.
    EXPECT_EQ(RowLetters(0), "CR");

    // Back in the level, the row is where it was left and typing goes on.
    world.Seconds(1);
    ASSERT_TRUE(world.Tap("LevelButton"));
    world.Seconds(1);
    EXPECT_EQ(RowLetters(0), "CR");
    world.Type("A");
    EXPECT_EQ(RowLetters(0), "CRA");
}

TEST_F(GameScreenTest, BackWithAnInterstitialLeavesOnlyOnceTheAdClosed) {
    PlayingAt(4);
    world.Seconds(1); // the interstitial has loaded
    world.Type("CR");
    ASSERT_TRUE(world.Tap("BackButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.IsAdShown());
    EXPECT_EQ(Queue(), "GameScreen");
    // Nothing is saved while the ad is up. Save and screen change both come with the closing of
    // the ad, with no frame in between.
    EXPECT_FALSE(Tessory::Data::DataManager::SavedGame().Exists());
    ASSERT_TRUE(world.WatchAd());
    EXPECT_EQ(Queue(), "DashboardScreen");
    EXPECT_TRUE(Tessory::Data::DataManager::SavedGame().Exists());
}

TEST_F(GameScreenTest, BackAndHelpWaitWhileARowIsJudged) {
    PlayingAt(1);
    const std::string guess = WrongWord();
    world.Type(guess);
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Frames(1);
    // Tap() reports that the button was hit, not that it did anything; the unchanged queue shows
    // the refusal. On level 1 a back tap would otherwise switch to the dashboard at once.
    ASSERT_TRUE(world.Tap("BackButton"));
    ASSERT_TRUE(world.Tap("HelpButton"));
    EXPECT_EQ(Queue(), "GameScreen");
    // After this wait the row has been judged and the board stands on row 1, so the same help tap
    // now works.
    world.Seconds(1.1);
    EXPECT_EQ(Board().CurrentRow(), 1);
    ASSERT_TRUE(world.Tap("HelpButton"));
    EXPECT_EQ(Queue(), "GameScreen,TutorialScreen");
}

TEST_F(GameScreenTest, HelpOpensTheTutorialOverTheBoardAndClosingItLeavesTheBoard) {
    PlayingAt(2);
    world.Type("AB");
    ASSERT_TRUE(world.Tap("HelpButton"));
    EXPECT_EQ(Queue(), "GameScreen,TutorialScreen");
    world.Seconds(0.5);
    EXPECT_TRUE(Game().IsScreenOpen());
    ASSERT_TRUE(world.Tap("CloseTutorialScreenButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(RowLetters(0), "AB"); // no new start of the level
    // The entrance takes 45 frames and just 30 have passed since the tutorial was closed, so a
    // replayed entrance would still be visible in these values.
    EXPECT_EQ(Rest(), "1.00|1.00 1.00|1.00 0.00|1.00 0.00");
}

} // namespace

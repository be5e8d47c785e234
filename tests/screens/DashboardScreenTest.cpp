/*
 * Drives the dashboard in a running world and checks its labels, its entrance animation and its
 * way into the game. Saved progress goes in before the start, and the labels take it over when the
 * screen opens, not while it stays open. The level button either switches the screen queue at once
 * or, when an interstitial is ready, leaves that to the closing of the ad. Timing checks count
 * frames from the opening at 60 a second.
 */
#include "PlaySceneTest.h"

#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/DashboardScreen.h"

using namespace fivefold_test;
using Tessory::Managers::DashboardScreen;

namespace {

class DashboardScreenTest : public PlaySceneTest {
protected:
    static DashboardScreen& Dashboard() { return *dynamic_cast<DashboardScreen*>(Screens().dashboardScreen); }
};

// The saved numbers of one case and the label texts they must give.
struct Figures {
    int coins, intelligence, level;
    const char *coinsText, *intelligenceText, *levelText;
};

TEST(DashboardFiguresTest, OpeningWritesCoinsIntelligenceAndLevelInSpacedGroups) {
    const Figures cases[] = {
        {500, 0, 1, "500", "0", "LEVEL 1"},
        {1250, 34, 7, "1 250", "34", "LEVEL 7"},
        {1000000, 123456, 1234, "1 000 000", "123 456", "LEVEL 1 234"},
    };
    for (const Figures& c : cases) {
        // Each case needs a fresh world, since the labels are written at the opening; hence a
        // plain TEST without the fixture's single world.
        GameWorld world;
        StartAt(world, c.level, c.coins, c.intelligence);
        world.Frames(1); // the fade-in switches the content on at its first update
        EXPECT_EQ(world.OpenScreens(), std::vector<std::string>{"DashboardScreen"});
        EXPECT_EQ(world.Label("DashboardScreen/ScreenObject/CoinsGroup/CoinsLabel"), c.coinsText);
        EXPECT_EQ(world.Label("IntelligenceLabel"), c.intelligenceText);
        EXPECT_EQ(world.Label("DashboardScreen/ScreenObject/Layout/LevelGroup/Card/LevelLabel"), c.levelText);
    }
}

TEST_F(DashboardScreenTest, LabelsAreRefreshedOnlyWhenItOpens) {
    StartAt(3, 800);
    // Changes the progress behind the open screen's back: a second later the label still has the
    // old 800, and the next ShowScreen() picks up the 40.
    Progress().ReadJson({{"_coins", 40}});
    world.Seconds(1);
    EXPECT_EQ(world.Label("CoinsLabel"), "800");
    Dashboard().ShowScreen(true); // an opening while open still reruns its own work
    EXPECT_EQ(world.Label("CoinsLabel"), "40");
}

TEST_F(DashboardScreenTest, EntranceArrangesForOneFrameThenPopsTheSunAndTheLevelAfterIt) {
    StartAt(2);
    // The scene's first frame opened it: the layout arranges this frame only.
    const long long opened = Frame();
    EXPECT_TRUE(Dashboard().verticalLayout->enabled);
    world.Frames(1);
    EXPECT_FALSE(Dashboard().verticalLayout->enabled);
    EXPECT_EQ(Dashboard().sunGroupRectTransform->localScale.x, 0);
    EXPECT_EQ(Dashboard().levelGroupRectTransform->localScale.x, 0);

    // 0.4 s with OutBack: over 1 just before the end, exactly 1 at 24 frames.
    world.Frames(23);
    EXPECT_GT(Dashboard().sunGroupRectTransform->localScale.x, 1.0f);
    world.Frames(1);
    EXPECT_EQ(Frame(), opened + 25);
    EXPECT_EQ(Dashboard().sunGroupRectTransform->localScale.x, 1.0f);
    // The level group waits 0.2 s first, so it lands 12 frames later.
    EXPECT_GT(Dashboard().levelGroupRectTransform->localScale.x, 1.0f);
    world.Frames(11);
    EXPECT_NE(Dashboard().levelGroupRectTransform->localScale.x, 1.0f);
    world.Frames(1);
    EXPECT_EQ(Dashboard().levelGroupRectTransform->localScale.x, 1.0f);
    EXPECT_EQ(Dashboard().levelGroupRectTransform->localScale.y, 1.0f);
}

TEST_F(DashboardScreenTest, LevelButtonWithoutAnInterstitialGoesToTheGameAtOnce) {
    StartAt(1); // never an interstitial on level 1
    world.Seconds(2);
    ASSERT_TRUE(world.Tap("LevelButton"));
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(Screens().CurrentScreen(), Screens().gameScreen);
    EXPECT_FALSE(world.IsAdShown());
    // The queue changes within the tap itself, but the label needs a frame for the game screen's
    // content to be switched on.
    world.Frames(1);
    EXPECT_EQ(world.Label("GameScreen/ScreenObject/LevelGroup/LevelLabel"), "LEVEL 1");
}

TEST_F(DashboardScreenTest, LevelButtonWithAnInterstitialOpensTheGameOnlyAfterTheAdCloses) {
    StartAt(4);
    world.Seconds(2); // the interstitial has loaded
    ASSERT_TRUE(world.Tap("LevelButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.IsAdShown());
    EXPECT_EQ(Queue(), "DashboardScreen");
    ASSERT_TRUE(world.WatchAd());
    // No frame runs between closing the ad and this check, so the switch must happen in the ad's
    // closing call. The half second after it is for the fades.
    EXPECT_EQ(Queue(), "GameScreen");
    world.Seconds(0.5);
    EXPECT_TRUE(IsOpen(Screens().gameScreen));
    EXPECT_FALSE(IsOpen(Screens().dashboardScreen));
}

} // namespace

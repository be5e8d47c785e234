#include "PlaySceneTest.h"

using namespace fivefold_test;

namespace {

using ResultScreenCoinsFlowTest = PlaySceneTest;

int CoinsOn(GameWorld& p_world) {
    int on = 0;
    for (int i = 0; i < 8; ++i) {
        on += p_world.FindIn("ResultScreen", "FlyingCoin" + std::to_string(i)) != nullptr ? 1 : 0;
    }
    return on;
}

// The rewarded coins arrive half a second after the ad closes; a player who taps the next
// level at once closes the screen while they fly. The next result screen must not open with
// those coins still on it, frozen where they were.
TEST_F(ResultScreenCoinsFlowTest, CoinsInFlightWhenTheScreenClosesAreGoneAtItsNextOpening) {
    PlayingAt(1);
    world.Guess(LevelWord());
    world.Seconds(1.5);
    ASSERT_EQ(Queue(), "ResultScreen");
    world.Seconds(5.8);
    ASSERT_TRUE(world.TapIn("ResultScreen", "ClaimAdRewardButton"));
    world.Seconds(0.6);
    ASSERT_TRUE(world.WatchAd());
    // A quarter second later: the screen fades out from then on, the coins leave at 0.5 s.
    world.Seconds(0.25);
    ASSERT_TRUE(world.TapIn("ResultScreen", "LevelButton"));
    world.Seconds(2);
    ASSERT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(Progress().Coins(), 625) << "the reward is paid all the same";

    world.Guess(LevelWord());
    world.Seconds(1.1);
    ASSERT_EQ(Queue(), "ResultScreen");
    EXPECT_EQ(CoinsOn(world), 0);
    world.Seconds(1);
    EXPECT_EQ(CoinsOn(world), 0);
}

} // namespace

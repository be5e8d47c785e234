/*
 * Follows the result screen's buttons from a completed level to the next one: the level button
 * with its interstitial, the chapter reward, and the rewarded-ad offer. Most tests start a game
 * with chosen progress, open the screen, run to a frame counted from that opening, and tap. They
 * then check the balance, the coin events, the flying coins, the running tweens and the open
 * screens. Time is counted at 60 frames a second, so an offset of 60 is one second. The ad
 * settings have to be in place before the game starts, as they decide when and whether an ad
 * loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultScreenFixture.h"
#include "ads/AdmobManager.h"
#include "core/GameplayData.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/scene/Event.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/MultiTargetButton.h"
#include "screens/ResultScreen.h"
#include "screens/ScreensManager.h"

using namespace Tessory::Managers;
using fivefold_test::ResultScreenTest;
using fivefold_test::SavedProgress;
using Tessory::Data::E_CompleteType;
using Tessory::Data::GameplayData;

namespace {

using Screens = std::vector<std::string>;

// Frames of the opening sequence: the next-level button has popped in, the ad offer too.
constexpr std::int64_t LEVEL_BUTTON_SHOWN = 300;
// Eight seconds in, well past frame 355, where the ad offer has finished its pop and its bounce
// loop begins.
constexpr std::int64_t SEQUENCE_DONE = 480;

class ResultScreenButtonsTest : public ResultScreenTest {
protected:
    // Every OnCoinsModify, with the frame it came in and the balance it carried.
    struct CoinsEvent {
        // Kept as a frame number, so tests can pin the event to an exact distance from the tap or
        // the payment.
        std::int64_t frame;
        int coins;
    };
    // Events are recorded from this call on. The tests call it after the screen has opened, so the
    // list holds what a button caused and not the credit for the level itself.
    void RecordCoinEvents() {
        _coinsSubscription = GameplayData::OnCoinsModify.Join([this](int p_coins) {
            coinEvents.push_back({FrameCount(), p_coins});
        });
    }
    // Looks for eight names although five coins are expected, so that a sixth, seventh or eighth
    // coin would show up in the count.
    int FlyingCoinsOnScreen() const {
        int count = 0;
        for (int i = 0; i < 8; ++i) {
            count += World().Find("FlyingCoin" + std::to_string(i)) != nullptr ? 1 : 0;
        }
        return count;
    }
    // Both halves are needed: a button that can be pressed while the loader still shows is not a
    // finished switch.
    bool AdButtonReady() const {
        return Screen().claimAdButton->interactable() && !Screen().claimAdLoaderObject->ActiveSelf();
    }

    std::vector<CoinsEvent> coinEvents;

private:
    // Declared after coinEvents and so destroyed before it: the callback writes to that list,
    // which has to outlive the subscription.
    engine::Subscription _coinsSubscription;
};

// One way of leaving the screen. The level is the one just completed, so 2 stands for the step
// into level 3; a fill rate of 0 means no ad ever loads, and adShown is the outcome expected.
struct InterstitialCase {
    const char* name;
    int levelCompleted;
    double fillRate;
    bool adShown;
};

class ResultScreenInterstitialTest : public ResultScreenButtonsTest,
                                     public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(ResultScreenInterstitialTest, NextLevelButtonAsksForAnInterstitialFromLevelThreeOn) {
    const InterstitialCase& c = GetParam();
    ads.fillRate = c.fillRate;
    StartGame({.level = c.levelCompleted, .chapter = 1, .chapterProgress = c.levelCompleted - 1});
    const std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + SEQUENCE_DONE);
    // For level 1 an ad is ready and still isn't shown, so it is the level that holds it back and
    // not a missing ad.
    ASSERT_EQ(AdmobManager::Instance()->IsInterstitialAdAvailable(), c.fillRate > 0 && c.levelCompleted >= 1);

    ASSERT_TRUE(Tap("LevelButton"));
    if (!c.adShown) {
        EXPECT_EQ(World().OpenScreens(), Screens{"GameScreen"}) << "straight on, in the same frame";
        World().Seconds(1);
        EXPECT_EQ(World().Find("HouseAdsInterstitial"), nullptr);
        EXPECT_EQ(World().OpenScreens(), Screens{"GameScreen"});
        return;
    }
    // The ad opens half a second after the tap; the extra frame steps past that moment.
    World().Seconds(0.5 + DT);
    EXPECT_NE(World().Find("HouseAdsInterstitial"), nullptr);
    EXPECT_EQ(World().OpenScreens(), Screens{"ResultScreen"}) << "the level waits for the ad";
    World().Seconds(ads.closeButtonSeconds);
    ASSERT_TRUE(Tap("AdCloseButton"));
    World().Seconds(0.2);
    EXPECT_EQ(World().Find("HouseAdsInterstitial"), nullptr);
    EXPECT_EQ(World().OpenScreens(), Screens{"GameScreen"});
}

INSTANTIATE_TEST_SUITE_P(Levels, ResultScreenInterstitialTest,
                         ::testing::Values(InterstitialCase{"Level1NeverShowsOne", 1, 1.0, false},
                                           InterstitialCase{"Level2ShowsOne", 2, 1.0, true},
                                           InterstitialCase{"Level2WithoutOneGoesOn", 2, 0.0, false},
                                           InterstitialCase{"Level4ShowsOne", 4, 1.0, true}),
                         [](const ::testing::TestParamInfo<InterstitialCase>& p_info) {
                             return std::string(p_info.param.name);
                         });

TEST_F(ResultScreenButtonsTest, ChapterRewardFliesFiveCoinsRollsTheCounterAndOpensTheNextLevel) {
    // Four levels of the chapter are done, so completing this one makes five and brings up the
    // chapter reward.
    StartGame({.level = 5, .chapter = 1, .chapterProgress = 4, .coins = 500});
    const std::int64_t opening = CompleteAndOpen();
    ASSERT_EQ(Progress().Coins(), 550) << "credited with the level";
    RecordCoinEvents();
    RunToFrame(opening + SEQUENCE_DONE);
    // With an interstitial ready, its absence at the end of the test shows that this button
    // doesn't ask for one.
    ASSERT_TRUE(AdmobManager::Instance()->IsInterstitialAdAvailable());

    // The screen's counter still shows the coins before the chapter's reward.
    EXPECT_EQ(World().Label("ResultScreen/CoinsGroup/CoinsValueLabel"), "500");

    const std::int64_t tap = FrameCount();
    ASSERT_TRUE(Tap("ClaimChapterRewardButton"));
    EXPECT_FALSE(Screen().gameObject().GetComponent<engine::CanvasGroup>()->blocksRaycasts)
        << "no second tap while the coins fly";
    EXPECT_EQ(FlyingCoinsOnScreen(), 1) << "the first coin leaves at once";
    // Coins leave at 0, 0.1, 0.2, 0.3 and 0.4 s, so at 0.45 s all five are out and none has landed
    // yet.
    World().Seconds(0.45);
    EXPECT_EQ(FlyingCoinsOnScreen(), 5) << "five coins, 0.1 s apart";

    RunToFrame(tap + 90);
    // A single event for the whole reward, not one for each coin that lands. It carries the 550
    // credited at completion, so the tap itself adds nothing to the balance.
    ASSERT_EQ(coinEvents.size(), 1u);
    EXPECT_EQ(coinEvents[0].frame, tap + 60) << "the counter rolls one second after the tap";
    EXPECT_EQ(coinEvents[0].coins, 550);
    EXPECT_EQ(Audio().PlayFrames("CollectCoins").size(), 5u) << "one sound per landed coin";
    EXPECT_EQ(World().OpenScreens(), Screens{"GameScreen"}) << "half a second later the next level opens";
    // Leaves the counter 70 frames to roll from 500 to 550 after the event.
    RunToFrame(tap + 60 + 70);
    EXPECT_EQ(World().Label("ResultScreen/CoinsGroup/CoinsValueLabel"), "550")
        << "rolled up to the new amount";
    World().Seconds(1);
    EXPECT_EQ(World().Find("HouseAdsInterstitial"), nullptr) << "no interstitial on this path";
    EXPECT_EQ(Progress().Coins(), 550);
}

TEST_F(ResultScreenButtonsTest, AdRewardWatchedToTheEndPaysOneHundredTwentyFiveCoins) {
    StartGame({.level = 2, .chapter = 1, .chapterProgress = 1, .coins = 300});
    const std::int64_t opening = CompleteAndOpen();
    RecordCoinEvents();
    RunToFrame(opening + SEQUENCE_DONE);
    ASSERT_TRUE(AdButtonReady());
    ASSERT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 1u);

    ASSERT_TRUE(Tap("ClaimAdRewardButton"));
    EXPECT_FALSE(Screen().claimAdButton->interactable()) << "off at once: one ad per tap";
    World().Seconds(0.5 + DT);
    ASSERT_NE(World().Find("HouseAdsRewarded"), nullptr);
    World().Seconds(ads.rewardedSeconds);
    ASSERT_TRUE(Tap("AdCloseButton"));

    // The reward comes after the ad has closed.
    std::int64_t paid = 0;
    // The exact frame of the payment isn't fixed, so this looks for it frame by frame for up to
    // two seconds. The frame found is the zero point for the timings that follow.
    for (int i = 0; i < 120 && paid == 0; ++i) {
        World().Frames(1);
        if (Progress().Coins() != 300) {
            paid = FrameCount();
        }
    }
    ASSERT_NE(paid, 0) << "the reward was never paid";
    // 300 + 125 = 425, while PreviousCoins keeps the 300 from before the reward.
    EXPECT_EQ(Progress().Coins(), 425);
    EXPECT_EQ(Progress().PreviousCoins, 300);
    EXPECT_EQ(SavedCoins(), 425) << "saved at once";
    EXPECT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 0u);
    EXPECT_EQ(FlyingCoinsOnScreen(), 1);

    RunToFrame(paid + 12);
    EXPECT_FLOAT_EQ(ScaleOf(Screen().claimAdGroupRectTransform), 0) << "0.2 s InBack to nothing";
    RunToFrame(paid + 61);
    ASSERT_EQ(coinEvents.size(), 1u);
    EXPECT_EQ(coinEvents[0].frame, paid + 60);
    EXPECT_EQ(coinEvents[0].coins, 425);
    // Unlike the chapter reward, this one leaves the result screen open.
    EXPECT_EQ(World().OpenScreens(), Screens{"ResultScreen"});

    // Taken once per opening: the group stays hidden even when the next ad loads.
    World().Seconds(2);
    EXPECT_FLOAT_EQ(ScaleOf(Screen().claimAdGroupRectTransform), 0);
    // An ad is ready again, so the group is hidden because the offer was taken and not for want of
    // an ad.
    EXPECT_TRUE(AdmobManager::Instance()->IsRewardedAdAvailable());
}

TEST_F(ResultScreenButtonsTest, AdClosedEarlyPaysNothingAndTheButtonWaitsForTheNextAd) {
    // Slow loading leaves a gap between the used ad and the next one, long enough to catch the
    // button switched off.
    ads.loadSeconds = 3;
    StartGame({.level = 2, .chapter = 1, .chapterProgress = 1, .coins = 300});
    // Waits out the first load, so the offer is ready when the screen opens.
    World().Seconds(3);
    const std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + SEQUENCE_DONE);
    ASSERT_TRUE(AdButtonReady());

    ASSERT_TRUE(Tap("ClaimAdRewardButton"));
    World().Seconds(0.5 + DT);
    ASSERT_TRUE(Tap("AdCloseButton"));
    // Two seconds are less than the three a load takes, so the next ad can't be there yet.
    World().Seconds(2);
    EXPECT_EQ(Progress().Coins(), 300);
    EXPECT_EQ(World().Find("HouseAdsRewarded"), nullptr);
    EXPECT_FALSE(Screen().claimAdButton->interactable()) << "stays off until an ad has loaded";
    EXPECT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 1u) << "still offered";

    World().Seconds(3);
    EXPECT_TRUE(AdButtonReady()) << "the next rewarded ad loaded";
}

TEST_F(ResultScreenButtonsTest, AdLoadedWhileTheScreenIsOpenTurnsTheOfferOn) {
    ads.loadSeconds = 3;
    StartGame();
    // Opened before the first rewarded ad has loaded.
    CompleteAndOpen();
    ASSERT_FALSE(AdmobManager::Instance()->IsRewardedAdAvailable());
    EXPECT_TRUE(Screen().claimAdLoaderObject->ActiveSelf());
    EXPECT_FALSE(Screen().claimAdButton->interactable());
    // The limit of 300 frames is five seconds, beyond the three-second load; it keeps the test
    // from hanging if no ad comes.
    for (int i = 0; i < 300 && !AdmobManager::Instance()->IsRewardedAdAvailable(); ++i) {
        World().Frames(1);
        EXPECT_FALSE(AdButtonReady());
    }
    ASSERT_TRUE(AdmobManager::Instance()->IsRewardedAdAvailable());
    // The loaded event reaches the main thread's queue at the start of the next frame.
    World().Frames(1);
    EXPECT_TRUE(AdButtonReady());
}

TEST_F(ResultScreenButtonsTest, NoFillKeepsTheLoaderOnAtEveryOpening) {
    ads.fillRate = 0;
    StartGame();
    std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + SEQUENCE_DONE);
    EXPECT_TRUE(Screen().claimAdLoaderObject->ActiveSelf());
    EXPECT_FALSE(Screen().claimAdButton->interactable());
    // The tap counts as made even though the button is disabled; what matters is that nothing
    // follows from it.
    ASSERT_TRUE(Tap("ClaimAdRewardButton"));
    World().Seconds(1);
    EXPECT_EQ(World().Find("HouseAdsRewarded"), nullptr) << "a button that cannot be pressed shows nothing";
    EXPECT_EQ(Progress().Coins(), 500);
    ASSERT_TRUE(Tap("LevelButton"));
    World().Seconds(1);
    // A second opening, to show that the loader is set up afresh and isn't left over from the
    // first.
    opening = CompleteAndOpen();
    RunToFrame(opening + SEQUENCE_DONE);
    EXPECT_TRUE(Screen().claimAdLoaderObject->ActiveSelf());
    EXPECT_FALSE(Screen().claimAdButton->interactable());
}

TEST_F(ResultScreenButtonsTest, ClaimAdBounceLoopsUntilTheScreenCloses) {
    StartGame();
    const std::int64_t opening = CompleteAndOpen();
    const engine::RectTransform* group = Screen().claimAdGroupRectTransform;
    // The pop completes at frame 355 and the loop starts there: to 1.05 over 1 s OutQuad and
    // back, for ever.
    const struct {
        // Each leg takes 60 frames. Halfway, at 385, OutQuad gives 0.75, so the scale is 1 + 0.05
        // * 0.75 = 1.0375. The way back mirrors it: 445 matches 385, 475 is back at 1, and 535 is
        // the second peak.
        std::int64_t frame;
        float scale;
    } samples[] = {{355, 1.0f}, {385, 1.0375f}, {415, 1.05f}, {445, 1.0375f}, {475, 1.0f}, {535, 1.05f}};
    for (const auto& sample : samples) {
        RunToFrame(opening + sample.frame);
        EXPECT_NEAR(ScaleOf(group), sample.scale, 1e-4) << "frame " << sample.frame;
    }
    EXPECT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 1u);

    ScreensManager::Instance()->CloseCurrentScreen();
    EXPECT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 0u);
    // Closing stops the loop where it stands, without resetting the scale, so the value must hold
    // for the second that follows.
    const float stopped = ScaleOf(group);
    World().Seconds(1);
    EXPECT_FLOAT_EQ(ScaleOf(group), stopped);
}

TEST_F(ResultScreenButtonsTest, LeavingBeforeTheOfferLeavesNoBounceLoopRunning) {
    StartGame();
    const std::int64_t opening = CompleteAndOpen();
    RunToFrame(opening + LEVEL_BUTTON_SHOWN);
    ASSERT_TRUE(Tap("LevelButton"));
    ASSERT_EQ(World().OpenScreens(), Screens{"GameScreen"});

    // The sequence runs on to its end behind the closed screen, but its last loop would run
    // for ever: it starts only while the screen is open.
    RunToFrame(opening + SEQUENCE_DONE);
    // Frame 310 is ten frames after the button was tapped, so this sound proves that the sequence
    // went on behind the closed screen.
    EXPECT_EQ(SoundFrames("LevelUpButtonUpdate", opening), std::vector<std::int64_t>{310});
    EXPECT_EQ(engine::Tweens::CountById(ResultScreen::CLAIM_AD_BOUNCE_ID), 0u);
    EXPECT_FALSE(Screen().IsScreenOpen());
}

} // namespace

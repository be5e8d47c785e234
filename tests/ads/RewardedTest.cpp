/*
 * Tests the life of a rewarded ad: load, delayed show, reward, close, payment and the next load.
 * The SDK's callbacks are raised by hand and time moves in frames, 30 to the half second, so each
 * test can name the exact frame in which a step happens. A show request takes effect after half a
 * second, and the payment waits for a timed sequence that starts when a frame handles the close.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTest.h"
#include "platform/scene/Tasks.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;

namespace {
// Earn and Close raise the two callbacks separately, so a test decides their order; paid counts
// calls of the reward action.
class RewardedTest : public AdsTest {
public:
    void Earn(ScriptedRewarded& p_ad) {
        OnSdkThread([&] { p_ad.OnUserEarnedReward.Raise(engine::Reward{"coins", 1}); });
    }
    void Close(ScriptedRewarded& p_ad) {
        OnSdkThread([&] { p_ad.OnAdClosed.Raise(); });
    }
    int paid = 0;
};
} // namespace

// Availability is checked inside the listener, so the manager must have recorded the ad before it
// raises the event.
TEST_F(RewardedTest, RewardedLoadedIsRaisedAtOnceOnTheMainThread) {
    auto& manager = CreateManager();
    sdk->CompleteInitialization();
    int heard = 0;
    auto subscription = AdmobManager::OnRewardedAdLoaded.Join([&] {
        ++heard;
        EXPECT_TRUE(AdmobManager::Instance()->IsRewardedAdAvailable());
    });
    EXPECT_FALSE(manager.IsRewardedAdAvailable());
    sdk->Rewarded().Loaded();
    EXPECT_EQ(heard, 1) << "raised inside the SDK's callback, before the next frame";
    Frames(1);
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Loaded succesfuly"));
    EXPECT_EQ(heard, 1);
}

// Walks the whole successful path frame by frame: shown on frame 30 after the request, closed in a
// later frame, paid 31 frames after that one.
TEST_F(RewardedTest, WatchedToTheEndPaysOnceAfterTheCloseSequence) {
    auto& manager = ReadyManager();
    manager.ActivateBannerAd(true);
    Seconds(2);
    manager.ShowRewardedAd([this] { ++paid; });
    Frames(29);
    EXPECT_EQ(sdk->Rewarded().showCalls, 0);
    Frames(1);
    auto& ad = sdk->Rewarded();
    EXPECT_EQ(ad.showCalls, 1);
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    EXPECT_FALSE(sdk->Banner().visible);
    EXPECT_TRUE(log.Contains("[AdmobManager] Showing Rewarded Ad"));
    OnSdkThread([&] { ad.OnAdOpening.Raise(); });
    Frames(1);
    EXPECT_TRUE(Muted());
    Earn(ad);
    Close(ad);
    EXPECT_TRUE(log.Contains("[AdmobManager] [HandleOnRewardedAdClosed] [Outside]"))
        << "logged in the callback";
    Frames(1);
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Closed False"))
        << "the close flag is handled before the reward's";
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Claimed True"));
    EXPECT_EQ(paid, 0);
    // One frame and 0.5 s after the close was handled.
    Frames(30);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(sdk->rewardeds.size(), 1u);
    EXPECT_TRUE(Muted()) << "unmuted at step 3 of the close sequence";
    Frames(1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(log.Contains("[AdmobManager] [HandleOnRewardedAdClosed] After 0.5 seconds"));
    EXPECT_FALSE(Muted());
    EXPECT_EQ(sdk->rewardeds.size(), 2u) << "the next rewarded ad loads";
    // Payment does not end the ad's hold on the screen; that is released later in the close
    // sequence.
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    Seconds(1.5);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    // Runs well past the sequence to show that the action is not called a second time.
    Seconds(5);
    EXPECT_EQ(paid, 1);
}

// The sequence looks for the reward 31 frames after the close was handled. A report made at the
// end of frame 30 is seen by that step and pays; one made at the end of frame 31 comes just after
// it and does not.
TEST_F(RewardedTest, RewardReportedAroundTheCloseIsPaidOnlyWithinTheCloseSequence) {
    struct Case {
        const char* name;
        int frame; // frame after the one that handled the close; -1: reported before the close
        bool paid;
    };
    for (const Case c : {Case{"before the close", -1, true}, Case{"in the frame of the close", 0, true},
                         Case{"a frame later", 1, true}, Case{"half a second later", 30, true},
                         Case{"one frame too late", 31, false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh manager, because the late case leaves its reward flag set.
        Restart();
        paid = 0;
        auto& manager = ReadyManager();
        int next = 0;
        manager.ShowRewardedAd([this] { ++paid; });
        Seconds(0.5);
        // Keeps hold of the ad being watched: the close sequence loads another, and back() would
        // then give that one.
        auto watched = sdk->rewardeds.back();
        if (c.frame < 0) {
            Earn(*watched);
        } else {
            // Reported from the SDK's thread during frame F + c.frame, after the per-frame steps.
            engine::Tasks::DelayedCall((c.frame + 1) * DT, [&] { Earn(*watched); });
        }
        Close(*watched);
        // Long enough for the delayed report, at most 32 frames away, to run while the ad it
        // refers to is still in scope.
        Seconds(4);
        EXPECT_EQ(paid, c.paid ? 1 : 0);
        if (!c.paid) {
            EXPECT_TRUE(
                log.Contains("[AdmobManager] [HandleOnRewardedAdClosed] Ad was closed but no reward here"));
            // The flag stays set: the next close sequence, here after a request that found
            // no loaded ad, pays the action registered then, without a new report.
            manager.ShowRewardedAd([&] { ++next; });
            Seconds(2);
            EXPECT_EQ(sdk->rewardeds.back()->showCalls, 0);
            EXPECT_EQ(next, 1);
            EXPECT_EQ(paid, 0);
        }
    }
}

// The second request comes at frame 20, inside the 30-frame delay of the first, so one ad is shown
// and only the first action is paid.
TEST_F(RewardedTest, TwoShowRequestsWithinHalfASecondShowOneAd) {
    auto& manager = ReadyManager();
    int first = 0;
    int second = 0;
    manager.ShowRewardedAd([&] { ++first; });
    Frames(20);
    manager.ShowRewardedAd([&] { ++second; });
    Seconds(1);
    auto& ad = sdk->Rewarded();
    EXPECT_EQ(ad.showCalls, 1);
    Earn(ad);
    Close(ad);
    // Lets the close sequence finish and the next ad be requested before that one is reported
    // loaded.
    Seconds(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "the second call and its action are dropped";
    // Once the delay is over a new request is taken again.
    OnSdkThread([&] { sdk->Rewarded().Loaded(); });
    manager.ShowRewardedAd([&] { ++second; });
    Seconds(0.5);
    EXPECT_EQ(sdk->Rewarded().showCalls, 1);
}

// A request without a loaded ad still runs the close sequence, which pays nothing but starts
// another load 31 frames after the show step.
TEST_F(RewardedTest, NoLoadedAdShowsNothingPaysNothingAndLoadsAgain) {
    auto& manager = CreateManager();
    sdk->CompleteInitialization();
    manager.ShowRewardedAd([this] { ++paid; });
    Seconds(0.5);
    EXPECT_EQ(sdk->Rewarded().showCalls, 0);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_EQ(sdk->rewardeds.size(), 1u);
    Frames(30);
    EXPECT_EQ(sdk->rewardeds.size(), 1u);
    Frames(1);
    EXPECT_EQ(sdk->rewardeds.size(), 2u) << "a new load one frame and 0.5 s after the show step";
    EXPECT_TRUE(log.Contains("[AdmobManager] [HandleOnRewardedAdClosed] Ad was closed but no reward here"));
    Seconds(3);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
}

// A failed show skips the timed close sequence: a single frame releases the screen, unmutes,
// destroys the ad and requests the next.
TEST_F(RewardedTest, FailureToShowPaysNothingReleasesTheScreenAndLoadsAgain) {
    auto& manager = ReadyManager();
    manager.ShowRewardedAd([this] { ++paid; });
    Seconds(0.5);
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    SetMuted(true); // as if the mix were muted, to see the failure unmute it
    auto failed = sdk->rewardeds.back();
    OnSdkThread([&] {
        // The error lives only for the length of the callback, yet its text is looked for in the
        // log a frame later, so the handler can't keep just the pointer.
        const engine::AdError error{1, "Ad expired"};
        failed->OnAdFailedToShow.Raise(&error);
    });
    Frames(1);
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Failed To Show  --  ERROR: Ad expired"));
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_FALSE(Muted());
    ASSERT_EQ(sdk->rewardeds.size(), 2u);
    EXPECT_TRUE(failed->destroyed);
    Seconds(5);
    EXPECT_EQ(paid, 0);
}

/*
 * Checks when an interstitial may be shown and that the caller's follow-up action runs exactly
 * once whatever happens to the ad. A show request notes the time for pacing and, half a second
 * later, shows the ad. The action runs after the ad closes or fails, or straight away when there
 * is no ad. The tests raise the SDK's events on another thread and run a frame so that the manager
 * handles them. Time comes from two sources: frames drive the delay, the manual wall clock drives
 * the one-minute pacing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "AdsTest.h"
#include "platform/io/PlayerPrefs.h"

using namespace ads_test;
using engine::PlayerPrefs;
using Tessory::Managers::AdmobManager;

namespace {
class InterstitialTest : public AdsTest {
public:
    // Requests a show and runs the 0.5 s delay.
    void ShowAndWait(AdmobManager& p_manager) {
        p_manager.ShowInterstitialAdIfAvailable([this] { ++runs; });
        Seconds(0.5);
    }
    // A counter and not a flag, so that an action run twice is noticed.
    int runs = 0;
};
} // namespace

TEST_F(InterstitialTest, LevelOneHasNoInterstitialAndNoBanner) {
    auto& manager = ReadyManager();
    SetLevel(1);
    EXPECT_FALSE(manager.IsInterstitialAdAvailable());
    EXPECT_FALSE(manager.IsBannerAdAvailable());
    EXPECT_EQ(sdk->interstitials.size(), 1u) << "level 1 answers before any reload";
    SetLevel(2);
    EXPECT_TRUE(manager.IsInterstitialAdAvailable());
    EXPECT_TRUE(manager.IsBannerAdAvailable());
    SetLevel(40);
    EXPECT_TRUE(manager.IsInterstitialAdAvailable());
}

TEST_F(InterstitialTest, AfterCloseActionRunsExactlyOnce) {
    // One way a show can end. The script is played twice, a frame apart, so each ending is also
    // tested against a late repeat.
    struct Case {
        const char* name;
        bool available;
        // What the SDK reports after the delayed show.
        std::function<void(ScriptedInterstitial&)> script;
        int shows;
    };
    const std::vector<Case> cases{
        {"none available", false, [](ScriptedInterstitial&) {}, 0},
        {"closed", true, [](ScriptedInterstitial& p_ad) { p_ad.OnAdClosed.Raise(); }, 1},
        {"closed twice", true,
         [](ScriptedInterstitial& p_ad) {
             p_ad.OnAdClosed.Raise();
             p_ad.OnAdClosed.Raise();
         },
         1},
        {"failed to show", true,
         [](ScriptedInterstitial& p_ad) {
             const engine::AdError error{1, "expired"};
             p_ad.OnAdFailedToShow.Raise(&error);
         },
         1},
        {"failed to show, then closed", true,
         [](ScriptedInterstitial& p_ad) {
             // An SDK may fail without giving an error, so the null pointer has to be handled as
             // well.
             p_ad.OnAdFailedToShow.Raise(nullptr);
             p_ad.OnAdClosed.Raise();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new scripted SDK, so front() below is the first interstitial of this
        // case.
        Restart();
        // Level 1 never offers an interstitial, which makes the "none available" case although an
        // ad is loaded.
        SetLevel(c.available ? 2 : 1);
        auto& manager = ReadyManager();
        runs = 0;
        manager.ShowInterstitialAdIfAvailable([this] { ++runs; });
        EXPECT_EQ(runs, c.available ? 0 : 1) << "without an ad the action runs at once";
        Seconds(0.5);
        // Kept in a variable because the manager requests the next ad after this one, and the
        // repeated report must still go to the old one.
        auto shown = sdk->interstitials.front();
        EXPECT_EQ(shown->showCalls, c.shows);
        EXPECT_EQ(AdmobManager::IsAdBeingShown(), c.available);
        OnSdkThread([&] { c.script(*shown); });
        Frames(1);
        // A second report arriving a frame later must not run it again either.
        OnSdkThread([&] { c.script(*shown); });
        Frames(1);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    }
}

TEST_F(InterstitialTest, ShowHidesTheBannerMutesWhileOpenAndLoadsTheNextAfterClose) {
    auto& manager = ReadyManager();
    manager.ActivateBannerAd(true);
    Seconds(2);
    ASSERT_EQ(sdk->banners.size(), 1u);
    auto& banner = sdk->Banner();
    ShowAndWait(manager);
    EXPECT_FALSE(banner.visible);
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    EXPECT_FALSE(manager.IsInterstitialAdAvailable()) << "none while one is on screen";
    OnSdkThread([&] { sdk->Interstitial().OnAdOpening.Raise(); });
    Frames(1);
    EXPECT_TRUE(Muted());
    EXPECT_TRUE(log.Contains("[Admob] Interstitial Opened"));
    // Taken before the close: afterwards sdk->Interstitial() means the newly requested ad.
    auto shown = sdk->interstitials.back();
    OnSdkThread([&] { shown->OnAdClosed.Raise(); });
    Frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Muted());
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_TRUE(log.Contains("[Admob] Interstitial Closed"));
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_TRUE(shown->destroyed);
    EXPECT_EQ(sdk->Interstitial().loadCalls, 1);
    EXPECT_FALSE(banner.visible) << "the banner comes back only when a screen activates it";
}

TEST_F(InterstitialTest, PacingCountsOneMinuteFromTheShowRequest) {
    auto& manager = ReadyManager();
    ShowAndWait(manager);
    // The stored time is that of the request, in month/day/year order.
    EXPECT_EQ(PlayerPrefs::GetString("InterstitialAdDateTime", ""), "05/06/2024 12:00:00");
    engine::WallClock::Advance(std::chrono::seconds(40));
    // Closes at 12:00:40. Were the minute counted from here, the next ad would have to wait until
    // 12:01:40 and not 12:01:00.
    OnSdkThread([&] { sdk->interstitials.front()->OnAdClosed.Raise(); });
    Frames(1);
    // The next ad has to be loaded, so that only the pacing can refuse it.
    OnSdkThread([&] { sdk->Interstitial().Loaded(); });
    Frames(1);
    ASSERT_TRUE(sdk->Interstitial().IsLoaded());
    engine::WallClock::SetManual(Noon() + std::chrono::milliseconds(59'999));
    EXPECT_FALSE(manager.IsInterstitialAdAvailable()) << "closed at 12:00:40, asked at 12:00:59.999";
    // Exactly 60 s is enough, while 59.999 s is not.
    engine::WallClock::SetManual(Noon() + std::chrono::seconds(60));
    EXPECT_TRUE(manager.IsInterstitialAdAvailable());
    // A refusal caused by pacing keeps the loaded ad and does not request another one.
    EXPECT_EQ(sdk->interstitials.size(), 2u);
}

TEST_F(InterstitialTest, PacingTimeIsStoredInWholeSeconds) {
    auto& manager = ReadyManager();
    // The request comes at 12:00:00.7 but is stored as 12:00:00, so the minute can end up to a
    // second early.
    engine::WallClock::SetManual(Noon() + std::chrono::milliseconds(700));
    ShowAndWait(manager);
    EXPECT_EQ(PlayerPrefs::GetString("InterstitialAdDateTime", ""), "05/06/2024 12:00:00");
}

TEST_F(InterstitialTest, AvailabilityTestWhileLoadingRestartsTheLoad) {
    auto& manager = CreateManager();
    sdk->CompleteInitialization();
    auto loading = sdk->interstitials.back();
    // Asking has a side effect: with no ad loaded, the manager destroys the pending one and starts
    // a new load. Calling this often during a load keeps starting over.
    EXPECT_FALSE(manager.IsInterstitialAdAvailable());
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_TRUE(loading->destroyed);
    EXPECT_EQ(loading->OnAdLoaded.Count(), 0u) << "the abandoned object's handlers are detached";
    EXPECT_EQ(sdk->Interstitial().loadCalls, 1);
    // A late success of the abandoned ad must not be taken for the new one's.
    OnSdkThread([&] { loading->Loaded(); });
    Frames(1);
    EXPECT_FALSE(log.Contains("[Admob] Interstitial Loaded succesfuly"));
}

TEST_F(InterstitialTest, AdThatStoppedBeingLoadedDuringTheDelayRunsTheActionAtOnce) {
    auto& manager = ReadyManager();
    manager.ShowInterstitialAdIfAvailable([this] { ++runs; });
    // Imitates an ad that expires between the request and the show, without raising any event.
    sdk->Interstitial().loaded = false;
    // 29 of the 30 frames that make up the 0.5 s delay; the action waits for the last one.
    Frames(29);
    EXPECT_EQ(runs, 0);
    Frames(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sdk->Interstitial().showCalls, 0);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_EQ(PlayerPrefs::GetString("InterstitialAdDateTime", ""), "05/06/2024 12:00:00")
        << "pacing still counts";
    // Long enough to show that the action is not run a second time later on.
    Seconds(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(InterstitialTest, FailureToShowReleasesTheFlowAndLoadsANewAd) {
    auto& manager = ReadyManager();
    ShowAndWait(manager);
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    SetMuted(true); // as if the mix were muted, to see the failure unmute it
    auto failed = sdk->interstitials.back();
    OnSdkThread([&] {
        // The message holds quotes and a multi-byte UTF-8 character, as text from an SDK may.
        const engine::AdError error{1, "Ad \"expired\" \xE2\x9C\x95"};
        failed->OnAdFailedToShow.Raise(&error);
    });
    Frames(1);
    EXPECT_TRUE(log.Contains("[Admob] Interstitial Failed to Show"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_FALSE(Muted());
    ASSERT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_TRUE(failed->destroyed);
    // The next level offers an interstitial again once one has loaded and a minute passed.
    OnSdkThread([&] { sdk->Interstitial().Loaded(); });
    Frames(1);
    engine::WallClock::Advance(std::chrono::seconds(60));
    EXPECT_TRUE(manager.IsInterstitialAdAvailable());
}

TEST_F(InterstitialTest, UnreadablePacingTimeCountsAsTheMinimumDateTime) {
    auto& manager = ReadyManager();
    // Each text breaks the format in its own way, such as month 13, 30 February, hour 24, missing
    // seconds, year first, or a stray byte at the end. The minimum date lies far more than a
    // minute back, so the ad is available.
    for (const std::string text :
         {"", "soon", "13/06/2024 12:00:00", "02/30/2024 12:00:00", "05/06/2024 24:00:00", "05/06/2024 12:00",
          "2024-05-06 12:00:00", "05/06/2024 12:00:00\xFF"}) {
        SCOPED_TRACE(text);
        // Cleared for each text, so that the counts below hold for one availability check.
        log.Clear();
        PlayerPrefs::SetString("InterstitialAdDateTime", text);
        bool available = false;
        EXPECT_NO_THROW(available = manager.IsInterstitialAdAvailable());
        EXPECT_TRUE(available);
        EXPECT_EQ(log.ErrorTexts().size(), 1u);
        EXPECT_EQ(log.CountContaining("is not a date-time; the minimum date-time is used"), 1u);
    }
    // A readable time 30 s before the manual noon, which is still inside the minute.
    PlayerPrefs::SetString("InterstitialAdDateTime", "05/06/2024 11:59:30");
    EXPECT_FALSE(manager.IsInterstitialAdAvailable());
    // The minimum date-time itself is valid text and passes the pacing check like any old date.
    PlayerPrefs::SetString("InterstitialAdDateTime", "01/01/0001 00:00:00");
    EXPECT_TRUE(manager.IsInterstitialAdAvailable());
}

TEST_F(InterstitialTest, SoftCloseShowWithoutActionClosesCleanly) {
    auto& manager = ReadyManager();
    ASSERT_TRUE(manager.IsInterstitialAdAvailable());
    // The action may be null; closing the ad must still reset the state and load the next one.
    manager.ShowInterstitialAd(nullptr);
    Seconds(0.5);
    OnSdkThread([&] { sdk->interstitials.front()->OnAdClosed.Raise(); });
    Frames(1);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_EQ(sdk->interstitials.size(), 2u);
}

TEST_F(InterstitialTest, TwoShowRequestsWithinTheDelayRunEachActionOnce) {
    auto& manager = ReadyManager();
    int first = 0;
    int second = 0;
    manager.ShowInterstitialAd([&] { ++first; });
    Frames(10);
    manager.ShowInterstitialAd([&] { ++second; });
    // The delays end at frames 30 and 40, and this runs up to frame 40. The first shows the ad;
    // the second then finds it on screen and runs its own action at once.
    Seconds(0.5);
    EXPECT_EQ(sdk->interstitials.front()->showCalls, 1);
    EXPECT_EQ(second, 1) << "the second finds the ad on screen already and goes on";
    // The close belongs to the first request only, so the second action must not run again.
    OnSdkThread([&] { sdk->interstitials.front()->OnAdClosed.Raise(); });
    Frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

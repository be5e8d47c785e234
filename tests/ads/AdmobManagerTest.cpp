/*
 * Runs the ad manager against a scripted ad SDK. The tests create a manager, complete or withhold
 * the SDK's initialization, then make its interstitial, rewarded and banner objects load, fail or
 * raise events. SDK callbacks are raised through OnSdkThread and only set something aside; their
 * effects are checked after a frame has run, because the manager acts on them there. Requests are
 * counted by the ad objects the SDK holds, since a new request adds one. Log texts are compared
 * exactly, so they serve as the record of what was handled and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTest.h"
#include "platform/io/Settings.h"
#include "platform/scene/Tasks.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;
using Tessory::Managers::E_AdsEnvironment;
using Tessory::Managers::E_AdType;

namespace {
class AdmobManagerTest : public AdsTest {};

// Filters in the order of p_lines and keeps repeats, so comparing the result with p_keep checks
// order and number while unrelated log lines are ignored. For example, lines a, x, b, a filtered
// by a, b give a, b, a, which does not equal a, b.
std::vector<std::string> Only(const std::vector<std::string>& p_lines,
                              const std::vector<std::string>& p_keep) {
    std::vector<std::string> kept;
    for (const auto& line : p_lines) {
        if (std::find(p_keep.begin(), p_keep.end(), line) != p_keep.end()) {
            kept.push_back(line);
        }
    }
    return kept;
}
} // namespace

TEST_F(AdmobManagerTest, InitializationLogsEachAdapterThenLoadsInterstitialAndRewarded) {
    auto& manager = CreateManager();
    EXPECT_EQ(AdmobManager::Instance(), &manager);
    // Creating the manager starts the initialization once, but requests wait for its result: until
    // CompleteInitialization below there is no ad object.
    EXPECT_EQ(sdk->initializeCalls, 1);
    EXPECT_FALSE(manager.IsAdmobLoaded());
    EXPECT_TRUE(sdk->interstitials.empty());

    engine::InitializationStatus status;
    status.adapterStatusMap["com.example.ReadyAdapter"] = {engine::AdapterState::Ready, "", 12};
    // The name holds quotes, a two-byte UTF-8 letter, a byte that is never valid in UTF-8 and a
    // line break. The expected log line repeats these bytes unchanged, so a log path that escapes,
    // trims or validates text would fail here.
    status.adapterStatusMap["odd \"adapter\" \xC3\xBC\xFF\n"] = {engine::AdapterState::NotReady, "", 0};
    sdk->CompleteInitialization(status);

    EXPECT_TRUE(manager.IsAdmobLoaded());
    const std::vector<std::string> expected{
        "[Admob] Mediation Adapter com.example.ReadyAdapter is initialized",
        "[Admob] Mediation Adapter odd \"adapter\" \xC3\xBC\xFF\n not Ready",
        "[AdMob] Initialization succeeded",
        "[Admob][RequestInterstitialAd] Loading interstitial ad...",
        "[Admob][RequestRewardedAd] Loading rewarded ad...",
    };
    EXPECT_EQ(Only(log.Texts(), expected), expected);
    ASSERT_EQ(sdk->interstitials.size(), 1u);
    ASSERT_EQ(sdk->rewardeds.size(), 1u);
    EXPECT_EQ(sdk->Interstitial().loadCalls, 1);
    EXPECT_EQ(sdk->Rewarded().loadCalls, 1);
    // Development uses the iOS identifiers on platforms other than Android and the Windows editor;
    // the table in UnitIdentifierFollowsEnvironmentAndPlatform has the cases.
    EXPECT_EQ(sdk->Interstitial().adUnitId, AdmobManager::DEV_IOS_INTERSTITIAL_ID);
    EXPECT_EQ(sdk->Rewarded().adUnitId, AdmobManager::DEV_IOS_REWARDED_AD_ID);
    EXPECT_TRUE(sdk->banners.empty()) << "no banner is requested at initialisation";
}

TEST_F(AdmobManagerTest, WithoutAnInitializationResultNothingIsEverRequested) {
    auto& manager = CreateManager();
    // The result is withheld for thirty seconds of frames, which would expose a request made by a
    // timer instead of by the initialization callback.
    Seconds(30);
    EXPECT_FALSE(manager.IsAdmobLoaded());
    EXPECT_FALSE(manager.IsBannerAdAvailable());
    EXPECT_FALSE(manager.IsInterstitialAdAvailable());
    EXPECT_FALSE(manager.IsRewardedAdAvailable());
    EXPECT_TRUE(sdk->interstitials.empty());
    EXPECT_TRUE(sdk->rewardeds.empty());
    int runs = 0;
    // No frame runs between the call and the check, so the callback has to run inside the call,
    // and once. A game that continues from this callback is then not held up when there is no ad.
    manager.ShowInterstitialAdIfAvailable([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_F(AdmobManagerTest, WithoutAnAdSdkTheManagerLogsAndCarriesOn) {
    // The SDK has to be removed before the manager is created, because the manager looks for it at
    // creation and logs its first error there.
    engine::AdSdk::Install(nullptr);
    auto& manager = CreateManager();
    EXPECT_TRUE(log.Contains("[Admob] No ad SDK is installed; no ads will be shown"));
    manager.RequestInterstitialAd();
    manager.RequestRewardedAd();
    manager.RequestBannerAd();
    EXPECT_TRUE(log.Contains("[Admob] Exception in RequestInterstitialAd: no ad SDK is installed"));
    EXPECT_TRUE(log.Contains("[Admob] Exception in RequestRewardedAd: no ad SDK is installed"));
    EXPECT_TRUE(log.Contains("[Admob] Exception in RequestBannerAd: no ad SDK is installed"));
    // One error comes from creation and one from each of the three requests, 1 + 3 = 4; a request
    // without an SDK is logged and does not throw to the caller.
    EXPECT_EQ(log.ErrorTexts().size(), 4u);
    EXPECT_TRUE(manager.IsBannerNull());
}

TEST_F(AdmobManagerTest, UnitIdentifierFollowsEnvironmentAndPlatform) {
    engine::Settings::Override("FIVEFOLD_ADS_PROD_ANDROID_BANNER_ID",
                               "ca-app-pub-1234567890123456/1234567890");
    // This identifier has three digits on each side of the slash, where the two accepted ones have
    // sixteen and ten. It is rejected, and the Android interstitial case below expects "No-ad-ID"
    // in its place.
    engine::Settings::Override("FIVEFOLD_ADS_PROD_ANDROID_INTERSTITIAL_ID", "ca-app-pub-123/456");
    engine::Settings::Override("FIVEFOLD_ADS_PROD_ANDROID_REWARDED_AD_ID",
                               "ca-app-pub-6543210987654321/0987654321");
    struct Case {
        E_AdsEnvironment environment;
        engine::RuntimePlatform platform;
        E_AdType type;
        std::string expected;
    };
    // The Windows editor shares the Android identifiers in Development but gets "No-ad-ID" in
    // Production, where only Android has identifiers of its own. The last two rows cast 7 and -1
    // to the ad type: a value outside the known types gives "unexpected_platform" in both
    // environments.
    const std::vector<Case> cases{
        {E_AdsEnvironment::Development, engine::RuntimePlatform::Android, E_AdType::banner,
         AdmobManager::DEV_ANDROID_BANNER_ID},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::Android, E_AdType::rewarded,
         AdmobManager::DEV_ANDROID_REWARDED_AD_ID},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::WindowsEditor, E_AdType::interstitial,
         AdmobManager::DEV_ANDROID_INTERSTITIAL_ID},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::IPhonePlayer, E_AdType::rewarded,
         AdmobManager::DEV_IOS_REWARDED_AD_ID},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::LinuxPlayer, E_AdType::banner,
         AdmobManager::DEV_IOS_BANNER_ID},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::LinuxPlayer, E_AdType::interstitial,
         AdmobManager::DEV_IOS_INTERSTITIAL_ID},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::Android, E_AdType::banner,
         "ca-app-pub-1234567890123456/1234567890"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::Android, E_AdType::interstitial, "No-ad-ID"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::Android, E_AdType::rewarded,
         "ca-app-pub-6543210987654321/0987654321"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::WindowsEditor, E_AdType::banner, "No-ad-ID"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::IPhonePlayer, E_AdType::rewarded, "No-ad-ID"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::LinuxPlayer, E_AdType::interstitial,
         "No-ad-ID"},
        {E_AdsEnvironment::Development, engine::RuntimePlatform::Android, static_cast<E_AdType>(7),
         "unexpected_platform"},
        {E_AdsEnvironment::Production, engine::RuntimePlatform::Android, static_cast<E_AdType>(-1),
         "unexpected_platform"},
    };
    // Android must be set before the production manager is created, since the identifiers are read
    // from the settings at that point and only on Android. The message about the rejected
    // identifier is therefore expected before the first GetAdUnitID call.
    engine::Platform::Override(engine::RuntimePlatform::Android);
    auto& development = CreateManager(E_AdsEnvironment::Development);
    auto& production = CreateManager(E_AdsEnvironment::Production);
    EXPECT_TRUE(
        log.Contains("[Admob] Setting FIVEFOLD_ADS_PROD_ANDROID_INTERSTITIAL_ID is missing or not an ad unit "
                     "identifier; \"No-ad-ID\" is used"));
    // The same two managers answer for each platform in turn, so GetAdUnitID has to look at the
    // platform on each call; a platform remembered from creation would fail the rows that are not
    // Android.
    for (const Case& c : cases) {
        engine::Platform::Override(c.platform);
        const AdmobManager& manager =
            c.environment == E_AdsEnvironment::Development ? development : production;
        EXPECT_EQ(manager.GetAdUnitID(c.type), c.expected)
            << engine::Platform::Name(c.platform) << " " << static_cast<int>(c.environment) << " "
            << static_cast<int>(c.type);
    }
    // Overrides outlive the manager, so they are removed here to keep them from reaching later
    // tests.
    engine::Settings::Reset();
}

TEST_F(AdmobManagerTest, ProductionOffAndroidLoadsWithNoAdIdAndRetries) {
    auto& manager = CreateManager(E_AdsEnvironment::Production);
    (void)manager;
    sdk->CompleteInitialization();
    EXPECT_EQ(sdk->Interstitial().adUnitId, "No-ad-ID");
    EXPECT_EQ(sdk->Rewarded().adUnitId, "No-ad-ID");
    EXPECT_TRUE(log.ErrorTexts().empty()) << "the Android identifiers are not read off Android";
    OnSdkThread([&] { sdk->Interstitial().FailToLoad("Invalid ad unit"); });
    OnSdkThread([&] { sdk->Rewarded().FailToLoad("Invalid ad unit"); });
    Frames(1);
    // Five seconds cover both retry delays, 5 for the interstitial and 3 for the rewarded ad. The
    // second objects are not made to fail, so the count stops at two for each.
    Seconds(5);
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_EQ(sdk->rewardeds.size(), 2u);
    EXPECT_EQ(sdk->Interstitial().adUnitId, "No-ad-ID");
}

TEST_F(AdmobManagerTest, FlagsRaisedTogetherAreHandledInTheirFixedOrder) {
    auto& manager = ReadyManager();
    manager.ActivateBannerAd(true);
    // The banner is requested two seconds after its activation; without this wait there would be
    // no banner object to raise events on.
    Seconds(2);
    ASSERT_EQ(sdk->banners.size(), 1u);
    // Clearing the log lets the whole log, not a filtered part, be compared with the expected
    // lines.
    log.Clear();
    // Raised in reverse order, all before one frame, from an SDK thread.
    OnSdkThread([&] {
        sdk->Rewarded().OnUserEarnedReward.Raise(engine::Reward{"coins", 1});
        sdk->Rewarded().OnAdOpening.Raise();
        sdk->Rewarded().FailToLoad("rewarded \"no fill\"\n\xFF");
        sdk->Interstitial().OnAdOpening.Raise();
        sdk->Interstitial().Loaded();
        sdk->Banner().OnAdClosed.Raise();
        sdk->Banner().OnAdOpening.Raise();
        sdk->Banner().OnAdLoaded.Raise();
    });
    Frames(1);
    // Handling goes banner, interstitial, rewarded, and within each from the load result to
    // opened, then to closed or claimed. The eight events give eight lines in this order, although
    // the reward was raised first and the banner's load last.
    const std::vector<std::string> expected{
        "[Admob] Banner Loaded succesfuly 168",
        "[Admob] Banner Opened",
        "[Admob] Banner Closed",
        "[Admob] Interstitial Loaded succesfuly",
        "[Admob] Interstitial Opened",
        "[Admob] Failed To Receive Rewarded Ad  --  ERROR: rewarded \"no fill\"\n\xFF",
        "[Admob] Rewarded Ad Opened",
        "[Admob] Rewarded Ad Claimed True",
    };
    EXPECT_EQ(log.Texts(), expected);
    // Both full-screen ads were opened and neither was closed, so the sound stays off; closing the
    // banner does not bring it back.
    EXPECT_TRUE(Muted());
    Frames(1);
    EXPECT_EQ(log.Texts(), expected) << "each flag is handled once";
}

TEST_F(AdmobManagerTest, ElevenFailedLoadsInARowEndTheRetries) {
    struct Case {
        E_AdType type;
        double interval;
    };
    // The interval is the delay in seconds between a handled failure and the next request, and it
    // differs between the two types.
    for (const Case c : {Case{E_AdType::interstitial, 5.0}, Case{E_AdType::rewarded, 3.0}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Each type starts from a fresh state, so objects and failures of the first round do not
        // count in the second.
        Restart();
        auto& manager = CreateManager();
        sdk->CompleteInitialization();
        const bool interstitial = c.type == E_AdType::interstitial;
        auto objects = [&] { return interstitial ? sdk->interstitials.size() : sdk->rewardeds.size(); };
        auto fail = [&] {
            OnSdkThread([&] {
                if (interstitial) {
                    sdk->Interstitial().FailToLoad("No fill");
                } else {
                    sdk->Rewarded().FailToLoad("No fill");
                }
            });
        };
        auto succeed = [&] {
            OnSdkThread([&] {
                if (interstitial) {
                    sdk->Interstitial().Loaded();
                } else {
                    sdk->Rewarded().Loaded();
                }
            });
        };
        // Attempt n begins with n objects and its retry adds one: the first failure leads from 1
        // to 2 and the tenth from 10 to 11. The count must match exactly, so a doubled retry fails
        // as well as a missing one.
        for (int attempt = 1; attempt <= 10; ++attempt) {
            ASSERT_EQ(objects(), static_cast<std::size_t>(attempt));
            fail();
            Frames(1);
            // Stops one frame short of the interval, after the frame that handled the failure, so
            // the next single frame is the one in which the retry is due. This fixes the delay to
            // the exact frame.
            Seconds(c.interval - DT);
            EXPECT_EQ(objects(), static_cast<std::size_t>(attempt))
                << "retry " << attempt << " comes no earlier";
            Frames(1);
            EXPECT_EQ(objects(), static_cast<std::size_t>(attempt + 1)) << "retry " << attempt;
        }
        // The eleventh load fails: no more retries, not even for later failures.
        fail();
        Frames(1);
        // Twenty seconds is several times the longer interval, so a retry still scheduled would
        // show as a twelfth object.
        Seconds(20);
        EXPECT_EQ(objects(), 11u);
        fail();
        Frames(1);
        Seconds(20);
        EXPECT_EQ(objects(), 11u);
        if (interstitial) {
            // Asking for availability has a side effect when there is no interstitial: it requests
            // one, taking the count from 11 to 12. The rewarded branch has to request its twelfth
            // explicitly, which leaves both types at the same count for the last check.
            EXPECT_FALSE(manager.IsInterstitialAdAvailable());
            EXPECT_EQ(objects(), 12u) << "an availability test still requests a new interstitial";
        } else {
            manager.RequestRewardedAd();
        }
        // A success resets the count: the next failure is retried again.
        succeed();
        Frames(1);
        fail();
        Frames(1);
        Seconds(c.interval);
        // The failure after the success is retried once, from 12 to 13. Had the old count survived
        // the success, it would stay at 12.
        EXPECT_EQ(objects(), 13u);
    }
}

TEST_F(AdmobManagerTest, ASuccessfulLoadKillsARetryThatIsWaiting) {
    ReadyManager();
    // The same ad object first fails and then reports a load, so a retry is already waiting when
    // the success is handled.
    OnSdkThread([&] { sdk->Interstitial().FailToLoad("No fill"); });
    Frames(1);
    EXPECT_EQ(engine::Tasks::CountByTag("C_InterstitialLoadRetry"), 1u);
    OnSdkThread([&] { sdk->Interstitial().Loaded(); });
    Frames(1);
    EXPECT_EQ(engine::Tasks::CountByTag("C_InterstitialLoadRetry"), 0u);
    // Ten seconds is twice the interstitial's retry delay; a count still at one shows that the
    // waiting task was stopped and not merely renamed.
    Seconds(10);
    EXPECT_EQ(sdk->interstitials.size(), 1u);
}

TEST_F(AdmobManagerTest, DestroyedManagerLeavesItsAdsAndIgnoresLateCallbacks) {
    auto& manager = ReadyManager();
    // Taken before the manager is destroyed, so the two ads can still be examined and raised
    // afterwards.
    auto interstitial = sdk->interstitials.back();
    auto rewarded = sdk->rewardeds.back();
    engine::GameObject::Destroy(manager.gameObject());
    EXPECT_EQ(AdmobManager::Instance(), nullptr);
    EXPECT_TRUE(interstitial->destroyed);
    EXPECT_TRUE(rewarded->destroyed);
    // The manager has to unsubscribe from its ads as well as destroy them; a handler left behind
    // would be called on an object that no longer exists.
    EXPECT_EQ(interstitial->OnAdClosed.Count(), 0u);
    EXPECT_EQ(rewarded->OnPaidEvent.Count(), 0u);
    // No check follows: the late event and the frame after it only have to run through without
    // reaching the destroyed manager.
    OnSdkThread([&] { interstitial->OnAdClosed.Raise(); });
    Frames(1);
}

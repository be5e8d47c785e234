/*
 * Follows ads through a small scene on the test clock, with exact timings where the loop test only
 * waits for conditions. Step runs frames and lets the network's thread finish after each one, so
 * the time at which something appears is repeatable. The tests load for 1.5 seconds, show an ad,
 * step through its length and tap its close button, then check callbacks, sound, scene objects and
 * the journal. Pacing between interstitials goes by a separate wall clock, which is advanced by
 * hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdsTest.h"
#include "JsonLines.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/ui/EventSystem.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;
using Tessory::Managers::FirebaseManager;

namespace {
// A small scene with the house-ads network and the local analytics SDK, callbacks on the
// SDK's thread as in the game; each frame waits for the callbacks it caused.
class AdsSceneTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        engine::HouseAdsConfig config;
        config.loadSeconds = 1.0;
        config.closeButtonSeconds = 3.0;
        config.rewardedSeconds = 5.0;
        // Installed after the base SetUp and before the managers are created, so they work with
        // this network and journal from the start.
        network = std::make_shared<engine::HouseAdsNetwork>(config);
        engine::AdSdk::Install(network);
        journal =
            std::make_shared<engine::AnalyticsJournal>(data.Path() / engine::AnalyticsJournal::FILE_NAME);
        engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));
        engine::GameObject::Create("FirebaseManager").AddComponent<FirebaseManager>();
        manager = &engine::GameObject::Create("AdmobManager").AddComponent<AdmobManager>();
    }
    void TearDown() override {
        AdsTest::TearDown();
        network.reset();
    }

    void Step(double p_seconds) {
        // Rounding matters because the division may give 5.9999 for six frames; cutting it off
        // would run one frame too few and miss the exact times used below.
        const int frames = static_cast<int>(std::lround(p_seconds / DT));
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            network->Worker().WaitIdle();
        }
    }
    void TapClose() {
        engine::GameObject* close = engine::GameObject::FindActive("AdCloseButton");
        // On failure this leaves only TapClose, not the calling test. No frame is run here either,
        // so callers step afterwards to let the manager handle the close.
        ASSERT_NE(close, nullptr);
        engine::EventSystem::Tap(*close);
        network->Worker().WaitIdle();
    }
    std::vector<nlohmann::json> PaidLines(const std::string& p_unit) const {
        std::vector<nlohmann::json> lines;
        for (auto& line : ReadJsonLines(journal->File())) {
            // The key is tested first because indexing a missing key would add a null entry to the
            // line.
            if (line["parameters"].contains("adunitid") && line["parameters"]["adunitid"] == p_unit) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::shared_ptr<engine::HouseAdsNetwork> network;
    std::shared_ptr<engine::AnalyticsJournal> journal;
    AdmobManager* manager = nullptr;
};
} // namespace

TEST_F(AdsSceneTest, InterstitialIsShownWatchedAndClosed) {
    // Covers the one second load with half a second to spare for initialization and handling.
    Step(1.5);
    ASSERT_TRUE(manager->IsAdmobLoaded());
    ASSERT_TRUE(manager->IsInterstitialAdAvailable());
    int continued = 0;
    manager->ShowInterstitialAdIfAvailable([&] { ++continued; });
    Step(0.5);
    ASSERT_TRUE(AdmobManager::IsAdBeingShown());
    EXPECT_NE(engine::GameObject::FindActive("HouseAdsInterstitial"), nullptr);
    EXPECT_EQ(engine::GameObject::FindActive("AdCloseButton"), nullptr);
    // The sound is checked one frame later than the shown state, leaving the manager a frame to
    // handle the opening event.
    Step(DT);
    EXPECT_TRUE(Muted());
    // With the 0.5 seconds before, this passes the 3 seconds after which the close button appears;
    // it was still absent above.
    Step(3);
    TapClose();
    Step(0.1);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_EQ(engine::GameObject::FindActive("HouseAdsInterstitial"), nullptr);
    EXPECT_FALSE(Muted());
    EXPECT_TRUE(log.Contains("[Admob] Interstitial Closed"));

    const auto lines = PaidLines(AdmobManager::DEV_IOS_INTERSTITIAL_ID);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "paid_ad_impression");
    EXPECT_EQ(lines[0]["parameters"]["valuemicros"], 5000.0);
    EXPECT_EQ(lines[0]["parameters"]["currency"], "USD");
    EXPECT_EQ(lines[0]["parameters"]["precision"], 1);
    EXPECT_EQ(lines[0]["parameters"]["network"], "engine.HouseAdsAdapter");
    EXPECT_EQ(lines[1]["name"], "paid_impression_real");
    // The same amount in whole units: 5000 micros / 1,000,000 = 0.005.
    EXPECT_EQ(lines[1]["parameters"]["value"], 0.005);

    // The next one loads, and pacing keeps it back for a minute.
    Step(1.5);
    EXPECT_FALSE(manager->IsInterstitialAdAvailable());
    // Only the wall clock moves and no frame runs, so the change from unavailable to available
    // comes from the pacing rule and not from a load.
    engine::WallClock::Advance(std::chrono::seconds(60));
    EXPECT_TRUE(manager->IsInterstitialAdAvailable());
}

TEST_F(AdsSceneTest, RewardedIsWatchedToTheEndAndPaysItsReward) {
    Step(1.5);
    ASSERT_TRUE(manager->IsRewardedAdAvailable());
    int rewards = 0;
    manager->ShowRewardedAd([&] { ++rewards; });
    Step(0.5);
    ASSERT_NE(engine::GameObject::FindActive("HouseAdsRewarded"), nullptr);
    // 0.5 + 5 seconds exceed the 5 second length, so the ad has been watched to its end before it
    // is closed.
    Step(5);
    EXPECT_TRUE(Muted());
    TapClose();
    Step(1);
    EXPECT_EQ(rewards, 1);
    // The reward is checked one second after the close, the end of the shown state and the sound
    // only after two more.
    Step(2);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_FALSE(Muted());
    const auto lines = PaidLines(AdmobManager::DEV_IOS_REWARDED_AD_ID);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["parameters"]["valuemicros"], 12000.0);
    EXPECT_EQ(lines[1]["parameters"]["value"], 0.012);
    Step(1.5);
    EXPECT_TRUE(manager->IsRewardedAdAvailable()) << "the next one has loaded";
}

TEST_F(AdsSceneTest, RewardedClosedEarlyPaysNothing) {
    Step(1.5);
    int rewards = 0;
    manager->ShowRewardedAd([&] { ++rewards; });
    // Two of the five seconds are watched. The button can be tapped already, so a rewarded ad does
    // not wait for the 3 seconds set for the close button.
    Step(2);
    TapClose();
    // Runs well past the full length of the ad, so a reward paid late, when the countdown would
    // have ended, is caught too.
    Step(10);
    EXPECT_EQ(rewards, 0);
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_TRUE(log.Contains("[AdmobManager] [HandleOnRewardedAdClosed] Ad was closed but no reward here"));
}

TEST_F(AdsSceneTest, BannerAppearsTwoSecondsAfterActivationAndHidesForAFullScreenAd) {
    Step(1.5);
    ASSERT_TRUE(manager->IsBannerAdAvailable());
    manager->ActivateBannerAd(true);
    // Two seconds from activation to request, one second of loading, and one frame for the manager
    // to handle the result.
    Step(2 + 1 + DT);
    ASSERT_NE(engine::GameObject::FindActive("HouseAdsBanner"), nullptr);
    EXPECT_EQ(manager->BannerHeight(), 168.0f);
    EXPECT_TRUE(log.Contains("[Admob] Banner Loaded succesfuly 168"));
    EXPECT_FLOAT_EQ(static_cast<float>(manager->BannerAdRevenueSum()), 0.0002f);
    // An empty callback is accepted here. The banner is hidden while the interstitial shows, and
    // its revenue sum of 0.0002 starts again from zero.
    manager->ShowInterstitialAdIfAvailable(nullptr);
    Step(0.5 + DT);
    EXPECT_EQ(engine::GameObject::FindActive("HouseAdsBanner"), nullptr);
    EXPECT_EQ(manager->BannerAdRevenueSum(), 0.0) << "a full-screen impression restarts the sum";
}

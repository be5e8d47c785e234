/*
 * Checks how the ads part is put together from the settings. The first test keeps the fixture's
 * SDK installed and looks at the three managers and their environment; the second removes both
 * SDKs, so that BuildAdsManagers has to install the local ones, and then runs them through a
 * failed show. Settings have to be overridden before the build, because they are read during it.
 */
#include <gtest/gtest.h>

#include "AdsTest.h"
#include "JsonLines.h"
#include "ads/AdsBuilder.h"
#include "platform/io/Settings.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/LocalAnalyticsSdk.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;
using Tessory::Managers::E_AdsEnvironment;

namespace {
class AdsBuilderTest : public AdsTest {
public:
    // The scene is taken down first and the settings are reset last, so objects being destroyed
    // still see the values they were built with and the next test starts without overrides.
    void TearDown() override {
        AdsTest::TearDown();
        engine::Settings::Reset();
    }
};
} // namespace

TEST_F(AdsBuilderTest, BuildsTheThreeManagersWithTheEnvironmentFromTheSettings) {
    struct Case {
        const char* setting;
        E_AdsEnvironment environment;
        bool error;
    };
    // Names must match exactly: the lower-case one with a line break is refused, gives Development
    // and logs one error. The two valid names log nothing about the setting.
    for (const Case c : {Case{"Development", E_AdsEnvironment::Development, false},
                         Case{"Production", E_AdsEnvironment::Production, false},
                         Case{"production\n", E_AdsEnvironment::Development, true}}) {
        SCOPED_TRACE(c.setting);
        Restart();
        log.Clear();
        engine::Settings::Override("FIVEFOLD_ADS_ENVIRONMENT", c.setting);
        auto& managers = engine::GameObject::Create("Managers");
        const auto built = Tessory::Managers::BuildAdsManagers(managers);
        ASSERT_NE(built.admobManager, nullptr);
        EXPECT_EQ(built.admobManager->adsEnvironment, c.environment);
        EXPECT_EQ(&built.admobManager->gameObject(), engine::GameObject::FindActive("Managers/AdmobManager"));
        EXPECT_EQ(&built.firebaseManager->gameObject(),
                  engine::GameObject::FindActive("Managers/FirebaseManager"));
        EXPECT_EQ(&built.facebookManager->gameObject(),
                  engine::GameObject::FindActive("Managers/FacebookManager"));
        EXPECT_EQ(engine::AdSdk::Current(), sdk) << "an installed SDK is kept";
        EXPECT_EQ(log.CountContaining("FIVEFOLD_ADS_ENVIRONMENT"), c.error ? 1u : 0u);
    }
}

TEST_F(AdsBuilderTest, LocalSdksFollowTheSettingsAndWriteInTheDataFolder) {
    // An installed SDK is kept by the builder, so both are removed here to make it create its own.
    engine::AdSdk::Install(nullptr);
    engine::AnalyticsSdk::Install(nullptr);
    engine::Settings::Override("FIVEFOLD_ADS_FILL_RATE", "1.5");
    engine::Settings::Override("FIVEFOLD_ADS_LOAD_SECONDS", "0.25");
    engine::Settings::Override("FIVEFOLD_ADS_FAIL_TO_SHOW", "true");
    engine::Settings::Override("FIVEFOLD_ADS_REWARDED_SECONDS", "lots");
    engine::Settings::Override("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", "true");
    auto& managers = engine::GameObject::Create("Managers");
    Tessory::Managers::BuildAdsManagers(managers);
    auto network = std::dynamic_pointer_cast<engine::HouseAdsNetwork>(engine::AdSdk::Current());
    ASSERT_NE(network, nullptr);
    // A fill rate of 1.5 is limited to 1 with a message. The text "lots" is not a number, so the
    // rewarded length falls back to 15 seconds and the log names the setting.
    EXPECT_EQ(network->Config().fillRate, 1.0);
    EXPECT_EQ(network->Config().loadSeconds, 0.25);
    EXPECT_TRUE(network->Config().failToShow);
    EXPECT_EQ(network->Config().rewardedSeconds, 15.0);
    EXPECT_TRUE(network->Config().waitForCallbacks);
    EXPECT_TRUE(log.Contains(
        "HouseAdsConfig::FromSettings(): FIVEFOLD_ADS_FILL_RATE = 1.5 is outside 0..1, 1 is used"));
    EXPECT_TRUE(log.AnyContains("FIVEFOLD_ADS_REWARDED_SECONDS"));
    ASSERT_NE(std::dynamic_pointer_cast<engine::LocalAnalyticsSdk>(engine::AnalyticsSdk::Current()), nullptr);

    // The real network: initialised, loaded, and a failure to show, as the setting asks.
    Seconds(0.5);
    auto* admob = AdmobManager::Instance();
    ASSERT_TRUE(admob->IsAdmobLoaded());
    ASSERT_TRUE(admob->IsRewardedAdAvailable());
    int paid = 0;
    admob->ShowRewardedAd([&] { ++paid; });
    Seconds(0.5 + DT);
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Failed To Show  --  ERROR: The ad could not be shown."));
    // A failed show has to end the shown state, or the manager would go on reporting an ad on
    // screen; the reward callback is not run.
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    EXPECT_EQ(paid, 0);
    // The journal lies in the test's data folder, and the activation event comes before anything
    // the ads wrote.
    const auto lines = ReadJsonLines(data / "analytics.jsonl");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]["name"], "fb_mobile_activate_app");
}

/*
 * Checks the life of the bottom banner: a request made two seconds after activation, its
 * cancelling, showing and hiding, the reported height, and failure. The tests drive the manager
 * with engine frames, 60 to a second, and play the SDK's part by raising events on the scripted
 * banner. Those events come from the SDK thread and take effect in the manager's next frame step,
 * so a frame has to run before the results are read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AdsTest.h"
#include "platform/ui/Screen.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;

namespace {
class BannerTest : public AdsTest {};
} // namespace

TEST_F(BannerTest, ActivationRequestsOneBannerTwoSecondsLater) {
    auto& manager = ReadyManager();
    EXPECT_EQ(manager.BannerHeight(), 150.0f) << "the height before any banner exists";
    manager.ActivateBannerAd(true);
    Frames(60);
    manager.ActivateBannerAd(true); // within the 2 s: the running request goes on
    // Makes 119 frames since the first activation, one short of 2 s. Had the second call restarted
    // the delay, the banner would come at frame 180 and not at 120.
    Frames(59);
    EXPECT_TRUE(sdk->banners.empty());
    Frames(1);
    ASSERT_EQ(sdk->banners.size(), 1u);
    // Long enough for a delay started by the second call to end as well, which would show up as a
    // second banner.
    Seconds(3);
    EXPECT_EQ(sdk->banners.size(), 1u);
    const auto& banner = sdk->Banner();
    EXPECT_EQ(banner.loadCalls, 1);
    EXPECT_EQ(banner.adUnitId, AdmobManager::DEV_IOS_BANNER_ID);
    EXPECT_EQ(banner.position, engine::AdPosition::Bottom);
    EXPECT_TRUE(banner.size.IsAdaptive());
    EXPECT_EQ(banner.size.Width(), 360) << "the full width of a 1080 px screen, in dp";
    EXPECT_FALSE(manager.IsBannerNull());
    // The 56 dp adaptive height at 3 px per dp gives 168; the 150 seen earlier applies only while
    // no banner exists.
    EXPECT_EQ(manager.BannerHeight(), 168.0f);
}

TEST_F(BannerTest, DeactivationWithinTheDelayCancelsTheRequest) {
    auto& manager = ReadyManager();
    manager.ActivateBannerAd(true);
    Seconds(1.5);
    manager.ActivateBannerAd(false);
    Seconds(5);
    EXPECT_TRUE(sdk->banners.empty());
    // With no banner yet, enabling starts the same delayed request, and killing the handle after 1
    // s cancels it without a call to hide anything.
    manager.EnableBanner(true);
    Seconds(1);
    manager.KillBannerActivationHandle();
    Seconds(5);
    EXPECT_TRUE(sdk->banners.empty());
}

TEST_F(BannerTest, EnableBannerOnlyWhereBannersAreAvailable) {
    auto& manager = ReadyManager();
    SetLevel(1);
    manager.EnableBanner(true);
    Seconds(3);
    EXPECT_TRUE(sdk->banners.empty());
    SetLevel(2);
    manager.EnableBanner(true);
    Seconds(2);
    ASSERT_EQ(sdk->banners.size(), 1u);
    // Hiding keeps the banner object, so the next enable needs neither a delay nor a new request.
    manager.EnableBanner(false);
    EXPECT_FALSE(sdk->Banner().visible);
    manager.EnableBanner(true);
    EXPECT_TRUE(sdk->Banner().visible) << "an existing banner is shown again, not requested";
    EXPECT_EQ(sdk->banners.size(), 1u);
}

TEST_F(BannerTest, LoadedBannerReportsItsHeight) {
    auto& manager = ReadyManager();
    std::vector<float> heights;
    // Declared after heights, so it goes out of scope before the vector its handler writes to.
    auto subscription =
        AdmobManager::OnBannerLoaded.Join([&](float p_height) { heights.push_back(p_height); });
    manager.ActivateBannerAd(true);
    Seconds(2);
    // Set before the event is raised, since the manager reports the height the banner has once
    // loaded.
    sdk->Banner().heightInPixels = 144;
    OnSdkThread([&] { sdk->Banner().OnAdLoaded.Raise(); });
    EXPECT_TRUE(heights.empty()) << "handled on the main thread, in the per-frame step";
    Frames(1);
    EXPECT_EQ(heights, (std::vector<float>{144}));
    EXPECT_TRUE(log.Contains("[Admob] Banner Loaded succesfuly 144"));
    EXPECT_EQ(manager.BannerHeight(), 144.0f);
}

TEST_F(BannerTest, FailedBannerIsDestroyedAndTheNextActivationRequestsAnother) {
    auto& manager = ReadyManager();
    std::vector<float> heights;
    auto subscription =
        AdmobManager::OnBannerLoaded.Join([&](float p_height) { heights.push_back(p_height); });
    manager.ActivateBannerAd(true);
    Seconds(2);
    auto failed = sdk->banners.back();
    OnSdkThread([&] { failed->OnAdFailedToLoad.Raise(engine::AdError{3, "No fill \"here\""}); });
    Frames(1);
    // Listeners are told 0 because nothing is on screen, whereas BannerHeight() goes back to its
    // 150 default.
    EXPECT_EQ(heights, (std::vector<float>{0}));
    EXPECT_TRUE(log.Contains("[Admob] Failed To Receive Banner Ad  --  ERROR: No fill \"here\""));
    EXPECT_TRUE(failed->destroyed);
    EXPECT_FALSE(failed->visible);
    EXPECT_TRUE(manager.IsBannerNull());
    EXPECT_EQ(manager.BannerHeight(), 150.0f);
    Seconds(10);
    EXPECT_EQ(sdk->banners.size(), 1u) << "banners are not retried";
    manager.ActivateBannerAd(true);
    Seconds(2);
    EXPECT_EQ(sdk->banners.size(), 2u);
}

TEST_F(BannerTest, TapOnTheBannerLogsOpenedAndClosed) {
    auto& manager = ReadyManager();
    manager.ActivateBannerAd(true);
    Seconds(2);
    // Both events are raised before a frame runs, so a single frame step has to handle the two of
    // them.
    OnSdkThread([&] {
        sdk->Banner().OnAdOpening.Raise();
        sdk->Banner().OnAdClosed.Raise();
    });
    Frames(1);
    EXPECT_TRUE(log.Contains("[Admob] Banner Opened"));
    EXPECT_TRUE(log.Contains("[Admob] Banner Closed"));
    EXPECT_FALSE(Muted()) << "a banner never mutes the game";
}

TEST_F(BannerTest, AdaptiveSizeFollowsTheScreen) {
    struct Case {
        int width, height;
        int widthDp, heightDp;
        float pixels;
    };
    // Pixels per dp follow from the width: 1440 / 360 = 4, so 56 dp are 224 px. The square screen
    // is 360 dp tall and gets 54 dp, 15% of that. At 2400 x 1080 the screen is only 162 dp tall,
    // and the height stays at 50 dp.
    for (const Case c :
         {Case{1080, 1920, 360, 56, 168}, Case{540, 960, 360, 56, 84}, Case{1440, 3120, 360, 56, 224},
          Case{1080, 1080, 360, 54, 162}, Case{320, 480, 320, 50, 50}, Case{2400, 1080, 360, 50, 333}}) {
        SCOPED_TRACE(c.width);
        engine::Screen::SetSize(c.width, c.height);
        const auto size =
            engine::AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(engine::AdSize::FullWidth);
        EXPECT_EQ(size.Width(), c.widthDp);
        EXPECT_EQ(size.Height(), c.heightDp);
        // The tolerance covers fractions: 50 dp at 2400 / 360 px per dp is 333.33 px, listed as
        // 333.
        EXPECT_NEAR(size.HeightInPixels(), c.pixels, 1.0f);
    }
    engine::Screen::SetSize(1080, 1920);
}

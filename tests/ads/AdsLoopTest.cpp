/*
 * Plays one interstitial and one rewarded ad through the real frame loop, from loading to closing,
 * once headless and once in a window. SetUp installs the house network and the analytics journal,
 * opens the loop and builds a green background with the manager. The test then alternates between
 * running frames until a condition holds, tapping the close button and reading one pixel from a
 * screenshot to see whether the game or the ad is on top. Payments are checked in the journal
 * file.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "AdsTest.h"
#include "JsonLines.h"
#include "platform/io/Paths.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Window.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;

namespace {
// The ads in the application's own frame loop, headless (manual clock, off-screen drawing)
// and in a window (real clock, SDL's dummy video driver, mouse events). The house network
// delivers its callbacks on its own thread, as in the game.
class AdsLoopTest : public AdsTest, public ::testing::WithParamInterface<bool> {
public:
    bool Headless() const { return GetParam(); }

    // The base fixture goes first, and the network then replaces its SDK. This must happen before
    // the manager is added and the loop started, since the manager uses the SDK installed at that
    // time.
    void SetUp() override {
        AdsTest::SetUp();
        engine::HouseAdsConfig config;
        // Kept short because the windowed run goes by the real clock, and RunUntil gives up after
        // a limited number of frames.
        config.loadSeconds = 0.2;
        config.closeButtonSeconds = 0.5;
        config.rewardedSeconds = 0.5;
        network = std::make_shared<engine::HouseAdsNetwork>(config);
        engine::AdSdk::Install(network);
        journal = std::make_shared<engine::AnalyticsJournal>(data / engine::AnalyticsJournal::FILE_NAME);
        engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));

        if (!Headless()) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        }
        engine::AppLoop::Options options;
        options.headless = Headless();
        options.assetsDir = engine::Paths::StreamingAssetsPath();
        loop = std::make_unique<engine::AppLoop>(options);
        std::string error;
        // A failed assertion leaves SetUp early, with the manager still null.
        ASSERT_TRUE(loop->Open(error)) << error;

        // The game below the ads: a green background.
        engine::GameObject& canvas = engine::GameObject::Create("GameCanvas");
        canvas.Rect().Stretch();
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::GraphicRaycaster>();
        engine::GameObject& background = engine::GameObject::Create("Background", &canvas);
        background.Rect().Stretch();
        background.AddComponent<engine::Image>().color = GAME_GREEN;
        manager = &engine::GameObject::Create("AdmobManager").AddComponent<AdmobManager>();
        loop->Start();
    }
    // The loop is closed before SDL's video part, which its window needs. The network is released
    // last, after the base fixture has taken down the scene that uses it.
    void TearDown() override {
        if (loop) {
            loop->Close();
            loop.reset();
        }
        if (!Headless()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        AdsTest::TearDown();
        network.reset();
    }

    // Runs frames until p_done holds; false after about ten seconds of frames.
    bool RunUntil(const std::function<bool()>& p_done) {
        // The condition is tested before each frame, so one that already holds costs none. Waiting
        // for the worker after each frame lets the callbacks caused by that frame arrive before
        // the next test. The call after the loop covers the result of the 600th frame.
        for (int i = 0; i < 600; ++i) {
            if (p_done()) {
                return true;
            }
            loop->RunFrames(1);
            network->Worker().WaitIdle();
        }
        return p_done();
    }

    // A finger on the object: mouse events through the window, or the pointer headless.
    void Tap(const engine::GameObject& p_object) {
        if (Headless()) {
            engine::EventSystem::Tap(p_object);
            return;
        }
        // Mouse events carry window pixels, so the canvas rectangle is converted and its centre
        // pressed: a button at x 100 with width 40 is hit at 120. Press and release are queued
        // together and handled by the one frame run below.
        const engine::Rect pixels = loop->OutputBox().ToPixelRect(p_object.Rect().CanvasRect());
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(pixels.x + pixels.width / 2);
            event.button.y = static_cast<int>(pixels.y + pixels.height / 2);
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        loop->RunFrames(1);
        network->Worker().WaitIdle();
    }

    // The colour of a canvas point in a screenshot of the frame on screen.
    engine::Color ScreenshotAt(engine::Vec2 p_canvas) {
        const auto file = data / "frame.png";
        std::string error;
        EXPECT_TRUE(loop->Screenshot(file, error)) << error;
        SDL_Surface* loaded = IMG_Load(file.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (loaded == nullptr) {
            return {};
        }
        // Converting to RGBA32 fixes the byte order to red, green, blue, alpha whatever format the
        // file was loaded in. Rows are stepped by pitch, which can exceed four times the width:
        // pixel (3, 2) starts at 2 * pitch + 12.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        const engine::Vec2 pixel = loop->OutputBox().ToPixels(p_canvas);
        const auto* row =
            static_cast<const Uint8*>(surface->pixels) + static_cast<int>(pixel.y) * surface->pitch;
        const Uint8* p = row + static_cast<int>(pixel.x) * 4;
        const engine::Color color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
        SDL_FreeSurface(surface);
        return color;
    }
    // A difference of up to 7 steps of 255 passes (0.027) and 8 does not (0.031). The green parts
    // of the two colours below are 125 and 33, far outside this, so game and ad cannot be
    // confused.
    static bool Near(engine::Color p_a, engine::Color p_b) {
        return std::abs(p_a.r - p_b.r) < 0.03f && std::abs(p_a.g - p_b.g) < 0.03f &&
               std::abs(p_a.b - p_b.b) < 0.03f;
    }

    std::size_t PaidLines(const std::string& p_unit) const {
        std::size_t count = 0;
        for (auto& line : ReadJsonLines(journal->File())) {
            // Journal lines without an ad unit yield an empty text here instead of an exception,
            // so other analytics events are passed over.
            count += line["parameters"].value("adunitid", "") == p_unit ? 1 : 0;
        }
        return count;
    }

    static inline const engine::Color GAME_GREEN = engine::Color::FromHex(0x2E7D32);
    static inline const engine::Color AD_BACKDROP = engine::Color::FromHex(0x14213D);

    std::shared_ptr<engine::HouseAdsNetwork> network;
    std::shared_ptr<engine::AnalyticsJournal> journal;
    std::unique_ptr<engine::AppLoop> loop;
    AdmobManager* manager = nullptr;
};
} // namespace

TEST_P(AdsLoopTest, InterstitialAndRewardedAreShownWatchedAndClosed) {
    ASSERT_TRUE(RunUntil([&] {
        // The interstitial is awaited through the log because asking for its availability can
        // itself request a new one; asking in each frame would disturb the load being waited for.
        return log.Contains("[Admob] Interstitial Loaded succesfuly") && manager->IsRewardedAdAvailable();
    }));
    const engine::Vec2 corner{30, 1890};
    EXPECT_TRUE(Near(ScreenshotAt(corner), GAME_GREEN));

    // Interstitial: over the game, closed with its button once it appears.
    int continued = 0;
    ASSERT_TRUE(manager->IsInterstitialAdAvailable());
    manager->ShowInterstitialAdIfAvailable([&] { ++continued; });
    // The button appears only after the configured half second, so its presence also shows that
    // the ad has been on screen that long.
    ASSERT_TRUE(RunUntil([] { return engine::GameObject::FindActive("AdCloseButton") != nullptr; }));
    EXPECT_TRUE(AdmobManager::IsAdBeingShown());
    EXPECT_TRUE(Near(ScreenshotAt(corner), AD_BACKDROP)) << "the ad is drawn over every canvas";
    EXPECT_EQ(continued, 0);
    Tap(*engine::GameObject::FindActive("AdCloseButton"));
    ASSERT_TRUE(RunUntil([&] { return continued == 1; }));
    EXPECT_FALSE(AdmobManager::IsAdBeingShown());
    // Gives the loop frames in which to draw without the ad before the picture is taken.
    loop->RunFrames(2);
    EXPECT_TRUE(Near(ScreenshotAt(corner), GAME_GREEN));
    // One impression writes two journal lines for its ad unit, so two lines mean it was reported
    // once.
    EXPECT_EQ(PaidLines(AdmobManager::DEV_IOS_INTERSTITIAL_ID), 2u);

    // Rewarded: watched to the end, then closed; the reward comes after the close.
    int rewards = 0;
    ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdAvailable(); }));
    manager->ShowRewardedAd([&] { ++rewards; });
    ASSERT_TRUE(RunUntil([] {
        auto* countdown = engine::GameObject::FindActive("HouseAdsRewarded/Card/Countdown");
        // The countdown announces the reward while the ad is still open. The manager holds it back
        // until the close, which is why the count is still 0 below.
        return countdown != nullptr && countdown->GetComponent<engine::Text>()->text == "Reward granted";
    }));
    EXPECT_TRUE(Near(ScreenshotAt(corner), AD_BACKDROP));
    EXPECT_EQ(rewards, 0);
    Tap(*engine::GameObject::FindActive("AdCloseButton"));
    ASSERT_TRUE(RunUntil([&] { return rewards == 1; }));
    // Awaited separately from the reward, as the two need not happen in the same frame. The count
    // is then checked again, to catch a reward paid twice.
    ASSERT_TRUE(RunUntil([] { return !AdmobManager::IsAdBeingShown(); }));
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(PaidLines(AdmobManager::DEV_IOS_REWARDED_AD_ID), 2u);
}

// Runs the test once per value, true being headless. The function turns the value into a readable
// suffix for the test's name.
INSTANTIATE_TEST_SUITE_P(HeadlessAndWindow, AdsLoopTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p_info) {
                             return p_info.param ? std::string("Headless") : std::string("Window");
                         });

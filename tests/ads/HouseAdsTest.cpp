/*
 * Tests an ad network that draws its own interstitial, rewarded and banner ads as engine objects
 * and reports to its listeners like an ad SDK. The fixture builds the network from a config,
 * subscribes a recorder to an ad's events, loads the ad by running frames, and compares the
 * recorded texts and threads. Many events arrive on the network's worker thread, so the recorder
 * is locked. The config has to be filled in before the network is first asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/sdk/HouseAdsBanner.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// These identifiers share one shape: the prefix, 16 digits, a slash and 10 digits.
// OnlyAdUnitIdentifiersAreFilled shows that identifiers which break it get no fill.
constexpr const char* INTERSTITIAL_UNIT = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* REWARDED_UNIT = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* BANNER_UNIT = "ca-app-pub-3940256099942544/6300978111";

// What an ad object reported, and on which thread.
class Recorder {
public:
    // Stores the calling thread's id, so it must be called directly from the event handler. The
    // lock is needed because the SDK worker adds events while the test thread may be reading.
    void Add(std::string p_what) {
        std::lock_guard lock(_mutex);
        _events.push_back({std::move(p_what), std::this_thread::get_id()});
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Names() const {
        std::lock_guard lock(_mutex);
        std::vector<std::string> names;
        for (const auto& e : _events) {
            names.push_back(e.first);
        }
        return names;
    }
    // Gives the thread of the first event with that text. Without a match it returns a default id,
    // which equals no running thread, so check that the event exists before expecting a thread to
    // differ.
    std::thread::id ThreadOf(const std::string& p_what) const {
        std::lock_guard lock(_mutex);
        for (const auto& e : _events) {
            if (e.first == p_what) {
                return e.second;
            }
        }
        return {};
    }
    // Drops the events but keeps the subscriptions, so an ad that is already listened to goes on
    // recording.
    void Clear() {
        std::lock_guard lock(_mutex);
        _events.clear();
    }

    // Holds the handlers' subscriptions for as long as the recorder should hear the ads; clearing
    // the vector ends them.
    std::vector<Subscription> subscriptions;

private:
    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, std::thread::id>> _events;
};

class HouseAdsTest : public fivefold_test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(1080, 1920);
        // Two seconds are 120 frames, which is what the frame counts in the load tests rest on.
        config.loadSeconds = 2.0;
        // Lets a test read the recorder right after Show() or a frame. With this off, the worker
        // has to be waited for, as the asynchronous test does.
        config.waitForCallbacks = true;
    }
    void TearDown() override {
        // The handlers capture this fixture, so they are released before the engine is torn down.
        recorder.subscriptions.clear();
        EngineTest::TearDown();
    }

    // Creates the network on the first call and returns the same one afterwards. Tests therefore
    // edit config before that call, and use network->Config() once the network exists.
    std::shared_ptr<HouseAdsNetwork> Network() {
        if (!network) {
            network = std::make_shared<HouseAdsNetwork>(config);
        }
        return network;
    }

    // Turns each event into a short text, so that a test can compare a whole sequence as one
    // vector. An interstitial shown normally gives "opening" and then "paid 5000 USD 1", where the
    // last number is the precision enum as an integer.
    void Listen(FullScreenAd& p_ad) {
        auto& s = recorder.subscriptions;
        s.push_back(p_ad.OnAdLoaded.Join([this] { recorder.Add("loaded"); }));
        s.push_back(p_ad.OnAdFailedToLoad.Join(
            [this](const AdError& p_error) { recorder.Add("failed to load: " + p_error.GetMessage()); }));
        s.push_back(p_ad.OnAdOpening.Join([this] { recorder.Add("opening"); }));
        s.push_back(p_ad.OnAdClosed.Join([this] { recorder.Add("closed"); }));
        // The error pointer may be null, which is recorded as "?".
        s.push_back(p_ad.OnAdFailedToShow.Join([this](const AdError* p_error) {
            recorder.Add("failed to show: " + (p_error ? p_error->GetMessage() : std::string("?")));
        }));
        s.push_back(p_ad.OnPaidEvent.Join([this](const AdValue& p_value) {
            recorder.Add("paid " + std::to_string(p_value.Value) + " " + p_value.CurrencyCode + " " +
                         std::to_string(static_cast<int>(p_value.Precision)));
        }));
        // Only rewarded ads have a reward event; for an interstitial the cast gives null and the
        // step is skipped.
        if (auto* rewarded = dynamic_cast<RewardedAd*>(&p_ad)) {
            s.push_back(rewarded->OnUserEarnedReward.Join([this](const Reward& p_reward) {
                recorder.Add("reward " + p_reward.Type + " " +
                             std::to_string(static_cast<int>(p_reward.Amount)));
            }));
        }
    }
    // The banner version leaves out the precision, so its revenue reads "paid 200 USD", and it has
    // no event for a failure to show.
    void Listen(BannerView& p_ad) {
        auto& s = recorder.subscriptions;
        s.push_back(p_ad.OnAdLoaded.Join([this] { recorder.Add("loaded"); }));
        s.push_back(p_ad.OnAdFailedToLoad.Join(
            [this](const AdError& p_error) { recorder.Add("failed to load: " + p_error.GetMessage()); }));
        s.push_back(p_ad.OnAdOpening.Join([this] { recorder.Add("opening"); }));
        s.push_back(p_ad.OnAdClosed.Join([this] { recorder.Add("closed"); }));
        s.push_back(p_ad.OnPaidEvent.Join([this](const AdValue& p_value) {
            recorder.Add("paid " + std::to_string(p_value.Value) + " " + p_value.CurrencyCode);
        }));
    }

    // Subscribes before loading so that no event is missed, then runs the load time and one more
    // frame, because a rewarded ad reports its load on the main thread a frame later. It returns
    // the ad even if the load failed. The load events stay in the recorder, so tests often clear
    // it before the next step.
    template <typename Ad>
    std::shared_ptr<Ad> Loaded(std::shared_ptr<Ad> p_ad) {
        Listen(*p_ad);
        p_ad->LoadAd(AdRequest{});
        Seconds(config.loadSeconds);
        Frames(1);
        return p_ad;
    }

    // A full-screen game button below the ads, counting its clicks.
    GameObject& GameButton() {
        GameObject& canvas = GameObject::Create("GameCanvas");
        canvas.Rect().Stretch();
        // Has to stay below the sort order of the ads, since the tests expect an ad to win the
        // pointer over this canvas.
        canvas.AddComponent<Canvas>().sortOrder = 10;
        canvas.AddComponent<GraphicRaycaster>();
        GameObject& button = GameObject::Create("PlayButton", &canvas);
        button.Rect().Stretch();
        button.AddComponent<Image>();
        button.AddComponent<Button>().AddListener([this] { ++gameClicks; });
        Frames(1);
        return button;
    }

    HouseAdsConfig config;
    std::shared_ptr<HouseAdsNetwork> network;
    Recorder recorder;
    int gameClicks = 0;
};
} // namespace

TEST_F(HouseAdsTest, InitializationCompletesOnTheMainThreadWithTheHouseAdapterReady) {
    std::vector<std::string> adapters;
    std::thread::id thread;
    Network()->Initialize([&](const InitializationStatus& p_status) {
        thread = std::this_thread::get_id();
        for (const auto& [name, status] : p_status.getAdapterStatusMap()) {
            adapters.push_back(name +
                               (status.InitializationState == AdapterState::Ready ? " ready" : " not ready"));
        }
    });
    // Nothing has been reported yet: the callback waits for a frame and does not run inside
    // Initialize.
    EXPECT_TRUE(adapters.empty());
    Frames(1);
    EXPECT_EQ(adapters, (std::vector<std::string>{"engine.HouseAdsAdapter ready"}));
    EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(HouseAdsTest, LoadsFinishAfterTheLoadTimeOnTheDocumentedThreads) {
    auto interstitial = Network()->CreateInterstitialAd(INTERSTITIAL_UNIT);
    auto rewarded = Network()->CreateRewardedAd(REWARDED_UNIT);
    // A second recorder is needed because both ads report "loaded", and ThreadOf would find only
    // the first of the two.
    Recorder rewardedRecorder;
    Listen(*interstitial);
    rewardedRecorder.subscriptions.push_back(
        rewarded->OnAdLoaded.Join([&] { rewardedRecorder.Add("loaded"); }));
    interstitial->LoadAd(AdRequest{});
    rewarded->LoadAd(AdRequest{});
    // One frame short of the 120 that make up the 2 s load time.
    Frames(119);
    EXPECT_TRUE(recorder.Names().empty());
    EXPECT_FALSE(interstitial->IsLoaded());
    Frames(1);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(interstitial->IsLoaded());
    EXPECT_EQ(recorder.ThreadOf("loaded"), network->Worker().ThreadId());
    EXPECT_NE(recorder.ThreadOf("loaded"), std::this_thread::get_id());
    // The rewarded ad is already usable in this frame, although its event reaches the main thread
    // only in the next one.
    EXPECT_TRUE(rewarded->IsLoaded());
    Frames(1);
    EXPECT_EQ(rewardedRecorder.Names(), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(rewardedRecorder.ThreadOf("loaded"), std::this_thread::get_id())
        << "rewarded-loaded: main thread";
    EXPECT_EQ(interstitial->GetResponseInfo().GetMediationAdapterClassName(), "engine.HouseAdsAdapter");
    // Each load gets a response id of its own, even when the adapter is the same.
    EXPECT_NE(interstitial->GetResponseInfo().GetResponseId(), rewarded->GetResponseInfo().GetResponseId());
}

TEST_F(HouseAdsTest, FillRateAndForcedFailuresDecideLoads) {
    // With no load time, Loaded runs a single frame for each ad.
    config.loadSeconds = 0;
    config.fillRate = 0;
    auto failing = Loaded(Network()->CreateInterstitialAd(INTERSTITIAL_UNIT));
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"failed to load: No fill."}));
    EXPECT_FALSE(failing->IsLoaded());

    network->Config().fillRate = 1;
    // Forced failures come before the fill rate: at a rate of 1 the first two loads still fail,
    // and the third one fills.
    network->ForceLoadFailures(2);
    std::vector<bool> results;
    for (int i = 0; i < 3; ++i) {
        auto ad = Loaded(network->CreateInterstitialAd(INTERSTITIAL_UNIT));
        results.push_back(ad->IsLoaded());
    }
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));

    // 200 draws at one half give 100 on average with a standard deviation of about 7. The limits
    // of 60 and 140 lie more than five deviations away, so chance alone will practically never
    // fail this.
    network->Config().fillRate = 0.5;
    int filled = 0;
    for (int i = 0; i < 200; ++i) {
        filled += network->NextLoadSucceeds(INTERSTITIAL_UNIT) ? 1 : 0;
    }
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
}

// Production builds off Android ask with "No-ad-ID": such loads must fail and be retried,
// never fill and report revenue for a unit that does not exist.
TEST_F(HouseAdsTest, OnlyAdUnitIdentifiersAreFilled) {
    config.loadSeconds = 0;
    struct Case {
        const char* unit;
        bool filled;
    };
    // The malformed identifiers each break one part of the shape: nine digits after the slash, a
    // letter among the first digits, or a dash in place of the slash.
    for (const Case c : {Case{INTERSTITIAL_UNIT, true}, Case{"No-ad-ID", false}, Case{"", false},
                         Case{"ca-app-pub-3940256099942544/103317371", false},
                         Case{"ca-app-pub-394025609994254x/1033173712", false},
                         Case{"ca-app-pub-3940256099942544-1033173712", false}}) {
        recorder.Clear();
        auto interstitial = Loaded(Network()->CreateInterstitialAd(c.unit));
        EXPECT_EQ(interstitial->IsLoaded(), c.filled) << c.unit;
        EXPECT_EQ(recorder.Names(),
                  (std::vector<std::string>{c.filled ? "loaded" : "failed to load: No fill."}))
            << c.unit;
        recorder.Clear();
        auto banner = Loaded(network->CreateBannerView(c.unit, AdSize{}, AdPosition::Bottom));
        // Stops the test here because front() on an empty vector is undefined.
        ASSERT_FALSE(recorder.Names().empty()) << c.unit;
        // Compares the first event only: a banner that fills also shows itself and reports revenue
        // right after "loaded".
        EXPECT_EQ(recorder.Names().front(), c.filled ? "loaded" : "failed to load: No fill.") << c.unit;
        // Takes the banner off the screen before the next identifier is tried.
        banner->Destroy();
    }
}

TEST_F(HouseAdsTest, InterstitialCoversTheGameAndItsCloseButtonAppearsAfterAFewSeconds) {
    config.closeButtonSeconds = 3;
    GameObject& play = GameButton();
    auto ad = Loaded(Network()->CreateInterstitialAd(INTERSTITIAL_UNIT));
    recorder.Clear();
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"opening", "paid 5000 USD 1"}));
    // The opening event comes from the worker although Show() was called on the test thread.
    EXPECT_EQ(recorder.ThreadOf("opening"), network->Worker().ThreadId());
    GameObject* view = GameObject::FindActive("HouseAdsInterstitial");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetComponent<Canvas>()->sortOrder, HouseAdsNetwork::FULL_SCREEN_SORT_ORDER);

    // Aims at the game button's position, where the ad now lies on top and receives the tap.
    EventSystem::Tap(play);
    EXPECT_EQ(gameClicks, 0) << "the ad takes the pointer";
    Frames(1);
    EXPECT_EQ(GameObject::FindActive("AdCloseButton"), nullptr);
    // Together with the frame above this makes 3 s less one frame, the last moment without a close
    // button. The next frame completes the 3 s.
    Seconds(3 - 2 * DT);
    EXPECT_EQ(GameObject::FindActive("AdCloseButton"), nullptr);
    Frames(1);
    GameObject* close = GameObject::FindActive("AdCloseButton");
    ASSERT_NE(close, nullptr);
    EventSystem::Tap(*close);
    EXPECT_EQ(recorder.Names().back(), "closed");
    // The close is reported at once, while the check for the removed view comes after one more
    // frame.
    Frames(1);
    EXPECT_EQ(GameObject::FindActive("HouseAdsInterstitial"), nullptr);
    EventSystem::Tap(play);
    EXPECT_EQ(gameClicks, 1);

    recorder.Clear();
    // A closed ad cannot be shown again; the second Show() reports an error and opens nothing.
    ad->Show();
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"failed to show: The ad is not ready to be shown."}));
}

TEST_F(HouseAdsTest, RewardedCountsDownAndGrantsItsRewardOnlyAtTheEnd) {
    config.rewardedSeconds = 15;
    auto ad = Loaded(Network()->CreateRewardedAd(REWARDED_UNIT));
    recorder.Clear();
    ad->Show();
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"opening", "paid 12000 USD 1"}));
    // Looks the text up anew on each call, so it reads what is on screen at that moment.
    auto countdown = [] {
        return GameObject::FindActive("HouseAdsRewarded/Card/Countdown")->GetComponent<Text>()->text;
    };
    EXPECT_EQ(countdown(), "Reward in 15");
    ASSERT_NE(GameObject::FindActive("AdCloseButton"), nullptr) << "closable at any time";
    Seconds(14);
    EXPECT_EQ(countdown(), "Reward in 1");
    // Brings the total to 15 s less one frame. The events are still just "opening" and "paid", and
    // the next frame grants the reward.
    Frames(59);
    EXPECT_EQ(recorder.Names().size(), 2u);
    Frames(1);
    EXPECT_EQ(countdown(), "Reward granted");
    EXPECT_EQ(recorder.Names().back(), "reward coins 1");
    EXPECT_EQ(recorder.ThreadOf("reward coins 1"), network->Worker().ThreadId());
    // Leaves the ad open after the reward, so that a second grant would show up in the final list.
    Seconds(5);
    EventSystem::Tap(*GameObject::FindActive("AdCloseButton"));
    EXPECT_EQ(recorder.Names(),
              (std::vector<std::string>{"opening", "paid 12000 USD 1", "reward coins 1", "closed"}));
}

TEST_F(HouseAdsTest, RewardedClosedEarlyGrantsNothing) {
    auto ad = Loaded(Network()->CreateRewardedAd(REWARDED_UNIT));
    recorder.Clear();
    ad->Show();
    Seconds(5);
    EventSystem::Tap(*GameObject::FindActive("AdCloseButton"));
    // Keeps running after the close, to catch a countdown that outlives its view and still grants
    // the reward.
    Seconds(30);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"opening", "paid 12000 USD 1", "closed"}));
}

TEST_F(HouseAdsTest, ForcedFailureToShowReportsAnErrorAndDrawsNothing) {
    config.failToShow = true;
    auto ad = Loaded(Network()->CreateInterstitialAd(INTERSTITIAL_UNIT));
    recorder.Clear();
    ad->Show();
    // The load itself succeeds and only the show fails, so neither "opening" nor "paid" may
    // appear.
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"failed to show: The ad could not be shown."}));
    EXPECT_EQ(GameObject::FindActive("HouseAdsInterstitial"), nullptr);
}

TEST_F(HouseAdsTest, DestroyAbandonsALoadAndRemovesAShownAdSilently) {
    auto loading = Network()->CreateInterstitialAd(INTERSTITIAL_UNIT);
    Listen(*loading);
    loading->LoadAd(AdRequest{});
    // Halfway through the 2 s load. The 5 s after Destroy run well past its end, so an abandoned
    // load would have reported by then.
    Seconds(1);
    loading->Destroy();
    Seconds(5);
    EXPECT_TRUE(recorder.Names().empty());

    auto shown = Loaded(network->CreateRewardedAd(REWARDED_UNIT));
    shown->Show();
    // Removes the load and show events, so whatever is found below comes from Destroy or later.
    // Not even "closed" is expected.
    recorder.Clear();
    shown->Destroy();
    Frames(1);
    EXPECT_EQ(GameObject::FindActive("HouseAdsRewarded"), nullptr);
    Seconds(20);
    EXPECT_TRUE(recorder.Names().empty());
}

TEST_F(HouseAdsTest, ViewOfAnAdDroppedWithoutDestroyRemovesItself) {
    auto ad = Loaded(Network()->CreateInterstitialAd(INTERSTITIAL_UNIT));
    ad->Show();
    // The test lets go of its subscriptions before it drops its pointer to the ad, so only the
    // view is left to clean up after itself.
    recorder.subscriptions.clear();
    ad.reset();
    Frames(2);
    EXPECT_EQ(GameObject::FindActive("HouseAdsInterstitial"), nullptr);
}

TEST_F(HouseAdsTest, BannerShowsItselfAtTheBottomWithTheAdaptiveHeight) {
    GameObject& play = GameButton();
    auto banner = Network()->CreateBannerView(
        BANNER_UNIT, AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth),
        AdPosition::Bottom);
    banner = Loaded(banner);
    // Revenue is reported along with the load because a banner goes on screen by itself, without a
    // call to Show().
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded", "paid 200 USD"}));
    EXPECT_EQ(banner->GetHeightInPixels(), 168.0f);
    GameObject* strip = GameObject::FindActive("HouseAdsBanner/Banner");
    ASSERT_NE(strip, nullptr);
    // Canvas coordinates start at the bottom left, so y = 0 with a height of 168 is the lower edge
    // of the screen.
    const Rect rect = strip->Rect().CanvasRect();
    EXPECT_FLOAT_EQ(rect.x, 0);
    EXPECT_FLOAT_EQ(rect.y, 0);
    EXPECT_FLOAT_EQ(rect.width, 1080);
    EXPECT_FLOAT_EQ(rect.height, 168);
    // The point at y = 80 lies inside the 168 px strip; the one at y = 900 lies above it and
    // reaches the game.
    EXPECT_EQ(EventSystem::Raycast({540, 80}), strip) << "the banner takes the pointer where it is";
    EXPECT_EQ(EventSystem::Raycast({540, 900}), &play);

    recorder.Clear();
    // One tap gives both events, and the game button beneath the strip must not count a click.
    EventSystem::Tap(*strip);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(gameClicks, 0);

    banner->Hide();
    EXPECT_EQ(GameObject::FindActive("HouseAdsBanner"), nullptr);
    // A hidden banner gives its area back to the game at once, with no frame in between.
    EXPECT_EQ(EventSystem::Raycast({540, 80}), &play);
    banner->Show();
    EXPECT_NE(GameObject::FindActive("HouseAdsBanner"), nullptr);
    banner->Destroy();
    Frames(1);
    EXPECT_EQ(GameObject::FindActive("HouseAdsBanner"), nullptr);
}

TEST_F(HouseAdsTest, BannerHiddenBeforeItLoadedStaysHidden) {
    config.fillRate = 1;
    auto banner = Network()->CreateBannerView(BANNER_UNIT, AdSize(320, 50), AdPosition::Top);
    Listen(*banner);
    banner->LoadAd(AdRequest{});
    // Called while the load is still running. The load goes on and reports "loaded", but the
    // banner must not appear or earn anything until Show().
    banner->Hide();
    Seconds(3);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded"})) << "no impression while hidden";
    EXPECT_EQ(GameObject::FindActive("HouseAdsBanner"), nullptr);
    banner->Show();
    GameObject* strip = GameObject::FindActive("HouseAdsBanner/Banner");
    ASSERT_NE(strip, nullptr);
    // A banner at the top ends at the full screen height, so y plus height is 1920.
    EXPECT_FLOAT_EQ(strip->Rect().CanvasRect().y + strip->Rect().CanvasRect().height, 1920) << "at the top";
}

TEST_F(HouseAdsTest, AsynchronousCallbacksArriveOnTheSdkThread) {
    // Callbacks no longer hold up the main thread, so each read of the recorder below first waits
    // for the worker to go idle.
    config.waitForCallbacks = false;
    config.loadSeconds = 0.5;
    auto ad = Network()->CreateInterstitialAd(INTERSTITIAL_UNIT);
    Listen(*ad);
    ad->LoadAd(AdRequest{});
    Seconds(0.5);
    network->Worker().WaitIdle();
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(recorder.ThreadOf("loaded"), network->Worker().ThreadId());
    ad->Show();
    network->Worker().WaitIdle();
    // Counts "loaded", "opening" and the revenue event.
    EXPECT_EQ(recorder.Names().size(), 3u);
}

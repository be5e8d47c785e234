/*
 * Drives paid-ad callbacks through a scripted ads SDK and checks the two analytics events, the log
 * lines and the stored banner revenue sum that result. A raise reaches analytics inside the
 * callback itself, while the sum changes only when the next frame runs, so the tests read events
 * straight away and run a frame before reading the sum. Some tests swap the recording analytics
 * for a journal on disk, or for none at all, after which the recorder no longer shows what was
 * sent.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdsTest.h"
#include "JsonLines.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/sdk/LocalAnalyticsSdk.h"

using namespace ads_test;
using Tessory::Managers::AdmobManager;
using Tessory::Managers::FirebaseManager;

namespace {
// Fixture for revenue tests; the static helpers build an impression value and look up an event
// parameter, and StoredSum reads what the manager has persisted.
class PaidEventsTest : public AdsTest {
public:
    // A ready manager with a banner on screen.
    AdmobManager& ManagerWithBanner() {
        auto& manager = ReadyManager();
        manager.ActivateBannerAd(true);
        // Gives the banner time to come up before a test raises its paid event.
        Seconds(2);
        return manager;
    }
    // Amounts are in millionths of the currency unit, so 2500 stands for 0.0025.
    static engine::AdValue
    Value(std::int64_t p_micros, std::string p_currency = "USD",
          engine::AdValue::PrecisionType p_precision = engine::AdValue::PrecisionType::Precise) {
        return {p_micros, std::move(p_currency), p_precision};
    }
    // The fallback of -1 tells "never stored" apart from a stored zero, which is what a
    // full-screen impression leaves behind.
    float StoredSum() const { return engine::PlayerPrefs::GetFloat("banner_ad_revenue_sum", -1.0f); }

    // The reference points into p_event, so the event must outlive its use. A missing name throws,
    // which fails the test instead of comparing against a default.
    static const engine::AnalyticsParameter::Value& Parameter(const RecordingAnalytics::Event& p_event,
                                                              const std::string& p_name) {
        for (const auto& parameter : p_event.parameters) {
            if (parameter.name == p_name) {
                return parameter.value;
            }
        }
        throw std::out_of_range(p_name);
    }
};
} // namespace

// Follows one estimated EUR impression of 2500 micros from the SDK's callback to both events,
// their log lines and the sum one frame later.
TEST_F(PaidEventsTest, BannerImpressionSendsBothRevenueEventsAndAddsToTheSum) {
    auto& manager = ManagerWithBanner();
    sdk->Banner().responseInfo.mediationAdapterClassName = "com.example.mediation.EuroAdapter";
    OnSdkThread([&] {
        sdk->Banner().OnPaidEvent.Raise(Value(2500, "EUR", engine::AdValue::PrecisionType::Estimated));
    });

    // No frame has run since the raise, so the events must have been sent from within the
    // callback.
    const auto events = analytics->Events();
    ASSERT_EQ(events.size(), 2u);
    const std::string unit = AdmobManager::DEV_IOS_BANNER_ID;
    using V = engine::AnalyticsParameter::Value;
    // Order matters, as the loop below compares by index. The micros are expected as a double and
    // the precision as a 64-bit integer, so a change of type fails as well as a change of value.
    const std::vector<std::pair<std::string, V>> impression{
        {"valuemicros", V(2500.0)},
        {"currency", V(std::string("EUR"))},
        {"precision", V(std::int64_t{1})},
        {"adunitid", V(unit)},
        {"network", V(std::string("com.example.mediation.EuroAdapter"))}};
    EXPECT_EQ(events[0].name, "paid_ad_impression");
    EXPECT_EQ(events[1].name, "paid_impression_real");
    ASSERT_EQ(events[0].parameters.size(), 5u);
    ASSERT_EQ(events[1].parameters.size(), 5u);
    for (std::size_t i = 0; i < impression.size(); ++i) {
        EXPECT_EQ(events[0].parameters[i].name, impression[i].first);
        EXPECT_EQ(events[0].parameters[i].value, impression[i].second) << impression[i].first;
        // The two events differ only in their first parameter: the first carries valuemicros 2500,
        // the second value 0.0025, that is 2500 / 1e6. The other four must be identical.
        if (i > 0) {
            EXPECT_EQ(events[1].parameters[i].name, impression[i].first);
            EXPECT_EQ(events[1].parameters[i].value, impression[i].second);
        }
    }
    EXPECT_EQ(events[1].parameters[0].name, "value");
    EXPECT_EQ(events[1].parameters[0].value, V(0.0025));

    EXPECT_TRUE(
        log.Contains("[Admob][HandleBannerAdPaidEvent][paid_ad_impression] Registered Event valuemicros 2500 "
                     "currency EUR precision 1 adunitid " +
                     unit + " network com.example.mediation.EuroAdapter"));
    EXPECT_TRUE(log.Contains(
        "[AdmobManager][HandleBannerAdPaidEvent][paid_impression_real] Registered Event value 0.0025 "
        "currency EUR precision 1 adunitid " +
        unit + " network com.example.mediation.EuroAdapter"));
    EXPECT_TRUE(log.Contains("[Admob] Banner Paid Event"));
    // Still the fallback, because the callback leaves storing to the main thread's next frame.
    EXPECT_EQ(StoredSum(), -1.0f) << "the sum is the per-frame step's";
    Frames(1);
    EXPECT_FLOAT_EQ(StoredSum(), 0.0025f);
    // The expected number is the float 0.0025f widened to double, not the double 0.0025; the two
    // differ slightly, and the sum is kept at float precision.
    EXPECT_DOUBLE_EQ(manager.BannerAdRevenueSum(), static_cast<double>(0.0025f));
}

// Three banner impressions of 1000 micros bring the sum to 0.001, 0.002 and 0.003; a rewarded
// impression then sets it to zero. A further banner followed by an interstitial shows that the
// other full-screen format restarts it too.
TEST_F(PaidEventsTest, RevenueSumAddsBannersAndRestartsAtAFullScreenImpression) {
    auto& manager = ManagerWithBanner();
    std::vector<float> sums;
    for (int i = 0; i < 3; ++i) {
        OnSdkThread([&] { sdk->Banner().OnPaidEvent.Raise(Value(1000)); });
        // One frame per impression: impressions raised between two frames share a flag and would
        // not be added one by one.
        Frames(1);
        sums.push_back(StoredSum());
    }
    OnSdkThread([&] { sdk->Rewarded().OnPaidEvent.Raise(Value(40000)); });
    Frames(1);
    sums.push_back(StoredSum());
    ASSERT_EQ(sums.size(), 4u);
    EXPECT_FLOAT_EQ(sums[0], 0.001f);
    EXPECT_FLOAT_EQ(sums[1], 0.002f);
    EXPECT_FLOAT_EQ(sums[2], 0.003f);
    // Compared exactly, since a restart writes zero, whereas the sums above carry float rounding.
    EXPECT_EQ(sums[3], 0.0f);
    OnSdkThread([&] { sdk->Banner().OnPaidEvent.Raise(Value(1000)); });
    Frames(1);
    OnSdkThread([&] { sdk->Interstitial().OnPaidEvent.Raise(Value(9000)); });
    Frames(1);
    EXPECT_EQ(manager.BannerAdRevenueSum(), 0.0);
}

// Runs the same 3000 micro impression through each format. Banner and rewarded write two
// registered lines and a closing line, three in all; the interstitial sends its events but logs
// nothing.
TEST_F(PaidEventsTest, EachFormatSendsTheSameEventsWithItsOwnUnitAndLogs) {
    struct Case {
        const char* handler;
        std::string unit;
        const char* lastLine; // "" for none
        bool registeredLines;
    };
    auto& manager = ManagerWithBanner();
    const std::vector<Case> cases{
        {"HandleBannerAdPaidEvent", AdmobManager::DEV_IOS_BANNER_ID, "[Admob] Banner Paid Event", true},
        {"HandleRewardedAdPaidEvent", AdmobManager::DEV_IOS_REWARDED_AD_ID, "[Admob] Rewarded Ad Paid Event",
         true},
        {"HandleInterstitialAdPaidEvent", AdmobManager::DEV_IOS_INTERSTITIAL_ID, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        // Both recorders start empty for each case, so the counts below belong to this handler
        // alone.
        analytics->Clear();
        log.Clear();
        const std::string handler = c.handler;
        OnSdkThread([&] {
            if (handler == "HandleBannerAdPaidEvent") {
                sdk->Banner().OnPaidEvent.Raise(Value(3000));
            } else if (handler == "HandleRewardedAdPaidEvent") {
                sdk->Rewarded().OnPaidEvent.Raise(Value(3000));
            } else {
                sdk->Interstitial().OnPaidEvent.Raise(Value(3000));
            }
        });
        const auto events = analytics->Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(Parameter(events[0], "adunitid"), engine::AnalyticsParameter::Value(c.unit));
        EXPECT_EQ(Parameter(events[1], "adunitid"), engine::AnalyticsParameter::Value(c.unit));
        EXPECT_EQ(Parameter(events[1], "value"), engine::AnalyticsParameter::Value(0.003));
        // The bracketed handler name appears in the two registered lines but not in the closing
        // line, hence two here and three in the total below.
        EXPECT_EQ(log.CountContaining("[" + handler + "]"), c.registeredLines ? 2u : 0u);
        EXPECT_EQ(log.Texts().size(), c.registeredLines ? 3u : 0u);
        // Also keeps back() from being called on the empty list that the interstitial leaves.
        if (*c.lastLine != '\0') {
            EXPECT_EQ(log.Texts().back(), c.lastLine);
        }
    }
    (void)manager;
}

// With analytics throwing, banner and rewarded catch each event's failure separately and carry on,
// while the interstitial stops at its first. The order of the three raises matters, because each
// check of the sum builds on the one before.
TEST_F(PaidEventsTest, AnalyticsFailureIsLoggedAndHandledAsEachHandlerRequires) {
    auto& manager = ManagerWithBanner();
    analytics->failing = true;
    // Banner: both events fail, the revenue is still stored and the flag raised.
    OnSdkThread([&] { sdk->Banner().OnPaidEvent.Raise(Value(1000)); });
    EXPECT_TRUE(
        log.Contains("<color=red>[FirebaseManager][HandleBannerAdPaidEvent] Was not possible to Log Ad Paid "
                     "Impression Event. Exception: analytics is down </color>"));
    EXPECT_TRUE(log.Contains(
        "<color=red>[FirebaseManager][HandleBannerAdPaidEvent] Was not possible to Log Ad Paid Real "
        "Event. Exception: analytics is down </color>"));
    EXPECT_TRUE(log.Contains("[Admob] Banner Paid Event"));
    Frames(1);
    EXPECT_FLOAT_EQ(StoredSum(), 0.001f);

    // Interstitial: the handler ends at the error, caught at its edge; no flag, no reset.
    OnSdkThread([&] { sdk->Interstitial().OnPaidEvent.Raise(Value(5000)); });
    EXPECT_TRUE(log.Contains(
        "[Admob][HandleInterstitialAdPaidEvent] Paid event not handled. Exception: analytics is down"));
    // A frame runs so that a raised flag would have taken effect; the unchanged 0.001 shows that
    // none was.
    Frames(1);
    EXPECT_FLOAT_EQ(StoredSum(), 0.001f);

    // Rewarded: like the banner, so the sum restarts.
    OnSdkThread([&] { sdk->Rewarded().OnPaidEvent.Raise(Value(5000)); });
    EXPECT_EQ(log.CountContaining("<color=red>[FirebaseManager][HandleRewardedAdPaidEvent] Was not possible"),
              2u);
    EXPECT_TRUE(log.Contains("[Admob] Rewarded Ad Paid Event"));
    Frames(1);
    EXPECT_EQ(StoredSum(), 0.0f);
    // Two errors from the banner, one from the interstitial, which never reaches its second event,
    // and two from the rewarded ad.
    EXPECT_EQ(log.ErrorTexts().size(), 5u);
    EXPECT_TRUE(analytics->Events().empty());
    (void)manager;
}

// A missing SDK behaves like a failing one for the banner: two logged errors, one per event, and
// the 1000 micros still reach the sum.
TEST_F(PaidEventsTest, WithoutAnAnalyticsSdkTheRevenueIsStillCounted) {
    auto& manager = ManagerWithBanner();
    // Removed only after the manager is ready, so just the paid event meets the missing SDK.
    engine::AnalyticsSdk::Install(nullptr);
    OnSdkThread([&] { sdk->Banner().OnPaidEvent.Raise(Value(1000)); });
    Frames(1);
    EXPECT_EQ(log.CountContaining("Exception: no analytics SDK is installed"), 2u);
    EXPECT_FLOAT_EQ(StoredSum(), 0.001f);
    (void)manager;
}

// Level events are dropped until Firebase is initialized, but paid events go to the analytics SDK
// without waiting for that.
TEST_F(PaidEventsTest, ImpressionBeforeAnalyticsIsReadyIsSentButLevelEventsAreNot) {
    ManagerWithBanner();
    ASSERT_FALSE(FirebaseManager::IsInitialized());
    FirebaseManager::LogLevelStart();
    FirebaseManager::LogLevelCompleted();
    EXPECT_TRUE(analytics->Events().empty());
    OnSdkThread([&] { sdk->Banner().OnPaidEvent.Raise(Value(1000)); });
    EXPECT_EQ(analytics->Events().size(), 2u);
}

// Sends the smallest and largest amounts, with quotes, backslashes, control characters and invalid
// UTF-8 in the texts, through the real JSON journal and reads the file back.
TEST_F(PaidEventsTest, OddTextsAndExtremeValuesReachTheJournalIntact) {
    auto journal = std::make_shared<engine::AnalyticsJournal>(data.Path() / "analytics.jsonl");
    engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));
    auto& manager = ManagerWithBanner();
    // C3 A9 is a valid two-byte character and must survive; FF and FE can't occur in UTF-8, so
    // each becomes its own replacement character, EF BF BD.
    const std::string oddAdapter = "com.example.\"Quoted\"\\Adapter\n\t\xC3\xA9\xFF\xFE";
    sdk->Banner().responseInfo.mediationAdapterClassName = oddAdapter;
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    OnSdkThread([&] {
        sdk->Banner().OnPaidEvent.Raise(Value(0, "", engine::AdValue::PrecisionType::Unknown));
        sdk->Banner().OnPaidEvent.Raise(
            Value(max, "E\"U\nR\xFF", engine::AdValue::PrecisionType::PublisherProvided));
    });
    Frames(1);
    const auto lines = ReadJsonLines(journal->File());
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        EXPECT_EQ(line["service"], "analytics");
        EXPECT_TRUE(line["time"].get<std::string>().ends_with("Z"));
        EXPECT_EQ(line["parameters"]["adunitid"], AdmobManager::DEV_IOS_BANNER_ID);
        // Not UTF-8: replaced, never thrown.
        EXPECT_EQ(line["parameters"]["network"],
                  "com.example.\"Quoted\"\\Adapter\n\t\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD");
    }
    EXPECT_EQ(lines[0]["name"], "paid_ad_impression");
    EXPECT_EQ(lines[0]["parameters"]["valuemicros"], 0.0);
    // The type needs its own check, because the JSON library treats integer 0 and 0.0 as equal.
    EXPECT_TRUE(lines[0]["parameters"]["valuemicros"].is_number_float());
    EXPECT_EQ(lines[0]["parameters"]["precision"], 0);
    EXPECT_EQ(lines[0]["parameters"]["currency"], "");
    EXPECT_EQ(lines[1]["parameters"]["value"], 0.0);
    // The largest 64-bit integer has no exact double and rounds to 2^63; the same cast on both
    // sides makes the exact comparison valid.
    EXPECT_EQ(lines[2]["parameters"]["valuemicros"], static_cast<double>(max));
    EXPECT_EQ(lines[2]["parameters"]["currency"], "E\"U\nR\xEF\xBF\xBD");
    EXPECT_EQ(lines[2]["parameters"]["precision"], 2);
    EXPECT_DOUBLE_EQ(lines[3]["parameters"]["value"].get<double>(), static_cast<double>(max) / 1e6);
    EXPECT_TRUE(log.ErrorTexts().empty());
    EXPECT_FLOAT_EQ(StoredSum(), static_cast<float>(static_cast<double>(max) / 1e6))
        << "both impressions raise one flag; the last revenue counts";
    (void)manager;
}

// Six threads raise 40 impressions each across all three formats while the main thread runs
// frames. The 240 impressions must leave 480 whole journal lines, with amounts that pair up.
TEST_F(PaidEventsTest, PaidEventsFromManyThreadsAtOnceAreNeitherLostNorTorn) {
    auto journal = std::make_shared<engine::AnalyticsJournal>(data.Path() / "analytics.jsonl");
    engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));
    ManagerWithBanner();
    constexpr int THREADS = 6;
    constexpr int EVENTS = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The thread number is captured by value because the loop changes it; everything else is
        // shared by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < EVENTS; ++i) {
                // Gives each impression its own amount: thread 0 uses 1000 to 1039, thread 5 uses
                // 6000 to 6039. A lost or doubled event therefore shows up in the sets.
                const std::int64_t micros = 1000 * (t + 1) + i;
                // The format rotates with both thread and step, so each thread raises all three
                // and neighbouring threads start on different ones.
                switch ((t + i) % 3) {
                case 0:
                    sdk->Banner().OnPaidEvent.Raise(Value(micros));
                    break;
                case 1:
                    sdk->Rewarded().OnPaidEvent.Raise(Value(micros));
                    break;
                default:
                    sdk->Interstitial().OnPaidEvent.Raise(Value(micros));
                    break;
                }
            }
        });
    }
    // The main thread keeps running frames meanwhile, as the game does, and moves the wall
    // clock that stamps the journal's lines, as a headless run does.
    for (int f = 0; f < 20; ++f) {
        Frames(1);
        engine::WallClock::Advance(std::chrono::duration<double>(DT));
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Handles whatever was raised after the last frame of the loop.
    Frames(1);
    const auto lines = ReadJsonLines(journal->File());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * THREADS * EVENTS));
    // Lines from different threads may interleave, so the amounts are compared as sorted
    // collections, not by position. Multisets keep duplicates, so an event written twice would
    // still show.
    std::multiset<double> impressions;
    std::multiset<double> reals;
    for (const auto& line : lines) {
        if (line["name"] == "paid_ad_impression") {
            // Scaled by the same division that gives the real event its value, so equal micros
            // yield identical doubles.
            impressions.insert(line["parameters"]["valuemicros"].get<double>() / 1e6);
        } else {
            ASSERT_EQ(line["name"], "paid_impression_real");
            reals.insert(line["parameters"]["value"].get<double>());
        }
    }
    EXPECT_EQ(impressions.size(), static_cast<std::size_t>(THREADS * EVENTS));
    EXPECT_EQ(impressions, reals) << "every real event matches its impression";
    EXPECT_TRUE(log.ErrorTexts().empty());
}

/*
 * Checks how level events reach the analytics and social SDKs through the Firebase and Facebook
 * managers, and how the local SDKs write them to a journal file. Each test installs the SDK it
 * wants first and creates the manager afterwards, because the manager starts its SDK when it is
 * created. The Firebase dependency check ends on a worker thread, so tests wait for it before they
 * read results, while the social SDK answers on the main thread a frame later.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "AdsTest.h"
#include "JsonLines.h"
#include "platform/io/LogCapture.h"
#include "platform/io/MainThread.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/LocalSocialSdk.h"

using namespace ads_test;
using Tessory::Managers::FacebookManager;
using Tessory::Managers::FirebaseManager;

namespace {
class AnalyticsManagersTest : public AdsTest {
public:
    void CreateFirebase() {
        engine::GameObject::Create("FirebaseManager").AddComponent<FirebaseManager>();
        Frames(1);
    }
    FacebookManager& CreateFacebook() {
        auto& manager = engine::GameObject::Create("FacebookManager").AddComponent<FacebookManager>();
        Frames(1);
        return manager;
    }
};
} // namespace

TEST_F(AnalyticsManagersTest, DependencyCheckCompletesOnAWorkerThreadThenLevelEventsAreSent) {
    CreateFirebase();
    analytics->WaitForCheck();
    // The worker writes completionThread, so it is read only after WaitForCheck has returned.
    EXPECT_NE(analytics->completionThread, std::this_thread::get_id());
    ASSERT_TRUE(FirebaseManager::IsInitialized());
    SetLevel(7);
    FirebaseManager::LogLevelStart();
    SetLevel(8);
    FirebaseManager::LogLevelCompleted();
    const auto events = analytics->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "level_start");
    EXPECT_EQ(events[1].name, "level_end");
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(events[i].parameters.size(), 1u);
        EXPECT_EQ(events[i].parameters[0].name, "level");
        // Expects 7 for the start event and 8 for the end event, which proves that the level is
        // read when each event is logged and not once at startup.
        EXPECT_EQ(events[i].parameters[0].value, engine::AnalyticsParameter::Value(std::int64_t{7 + i}));
    }
}

TEST_F(AnalyticsManagersTest, UnavailableDependenciesLogOnceAndSkipLevelEventsForTheRun) {
    // Replaces the recorder that Restart installed. This has to happen before CreateFirebase, or
    // the manager would check the recorder from Restart.
    analytics = std::make_shared<RecordingAnalytics>(engine::DependencyStatus::UnavailableUpdaterequired);
    engine::AnalyticsSdk::Install(analytics);
    CreateFirebase();
    analytics->WaitForCheck();
    EXPECT_FALSE(FirebaseManager::IsInitialized());
    EXPECT_EQ(
        log.ErrorTexts(),
        (std::vector<std::string>{"Could not resolve all Firebase dependencies: UnavailableUpdaterequired"}));
    FirebaseManager::LogLevelStart();
    FirebaseManager::LogLevelCompleted();
    // Runs a second of frames so that an event which was merely queued would still show up.
    Seconds(1);
    EXPECT_TRUE(analytics->Events().empty());
}

TEST_F(AnalyticsManagersTest, LocalSdksWriteOneLinePerEventToTheJournal) {
    auto journal = std::make_shared<engine::AnalyticsJournal>(data.Path() / "data" / "analytics.jsonl");
    auto local = std::make_shared<engine::LocalAnalyticsSdk>(journal);
    engine::AnalyticsSdk::Install(local);
    // Both SDKs share one journal, so the line order below is the order of the events across the
    // two services.
    engine::SocialSdk::Install(std::make_shared<engine::LocalSocialSdk>(journal));
    CreateFirebase();
    local->WaitForDependencyCheck();
    CreateFacebook();
    Frames(1); // the social SDK's initialisation completes on the main thread
    SetLevel(3);
    FirebaseManager::LogLevelStart();
    FirebaseManager::LogLevelCompleted();
    FacebookManager::LogLevelCompleted();
    const auto lines = ReadJsonLines(journal->File());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["service"], "social");
    EXPECT_EQ(lines[0]["name"], "fb_mobile_activate_app");
    EXPECT_EQ(lines[1]["service"], "analytics");
    EXPECT_EQ(lines[1]["name"], "level_start");
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json({{"level", 3}}));
    EXPECT_EQ(lines[2]["name"], "level_end");
    EXPECT_EQ(lines[3]["service"], "social");
    EXPECT_EQ(lines[3]["name"], "fb_mobile_level_achieved");
    EXPECT_EQ(lines[3]["parameters"], nlohmann::json::object());
    // Frames have run since the start of the test, yet the time is still noon: the manual wall
    // clock does not move with the frames.
    EXPECT_EQ(lines[0]["time"], "2024-05-06T12:00:00.000Z");
    std::ifstream raw(journal->File());
    std::string first;
    std::getline(raw, first);
    // Compares the raw text because parsed JSON objects do not keep the order of their keys.
    EXPECT_EQ(
        first,
        R"({"service":"social","name":"fb_mobile_activate_app","parameters":{},"time":"2024-05-06T12:00:00.000Z"})");
}

TEST_F(AnalyticsManagersTest, JournalThatCannotBeWrittenLogsOnceAndDropsEventsUntilItCan) {
    const auto file = data.Path() / "analytics.jsonl";
    std::filesystem::create_directories(file); // a folder where the file should be
    engine::AnalyticsJournal journal(file);
    engine::LogCapture capture;
    const auto event = [&] { return journal.Append("analytics", "x", nlohmann::ordered_json::object()); };
    EXPECT_FALSE(event());
    EXPECT_FALSE(event());
    EXPECT_EQ(capture.CountLevel(spdlog::level::err), 1u) << "one error line for a run of failures";
    EXPECT_TRUE(capture.AnyContains("AnalyticsJournal::Append(): cannot open"));

    // The blocking folder is empty, so a plain remove is enough to free the path.
    std::filesystem::remove(file);
    EXPECT_TRUE(event());
    // The two failed calls above are the 2 dropped events. They are counted but not written later,
    // so the file ends with one line.
    EXPECT_TRUE(capture.Contains(spdlog::level::info, "AnalyticsJournal::Append(): " + file.string() +
                                                          " is written again; 2 events were dropped"));
    EXPECT_EQ(ReadJsonLines(file).size(), 1u);
}

TEST_F(AnalyticsManagersTest, FacebookActivatesTheAppOrLogsTheFailedInitialization) {
    auto journal = std::make_shared<engine::AnalyticsJournal>(data.Path() / "analytics.jsonl");
    struct Case {
        bool initSucceeds;
        bool initializedBefore;
        bool activated;
    };
    // Restart does not clear the log, so the failing case has to stay last: its message would
    // break the check of a case after it.
    for (const Case c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(c.initSucceeds * 10 + c.initializedBefore);
        Restart();
        // Does nothing when the file is missing, as in the first case.
        std::filesystem::remove(journal->File());
        auto social = std::make_shared<engine::LocalSocialSdk>(journal, c.initSucceeds);
        if (c.initializedBefore) {
            // Initialises the SDK ahead of the manager, which then still has to activate the app
            // exactly once.
            social->Init(nullptr);
        }
        engine::SocialSdk::Install(social);
        auto& manager = CreateFacebook();
        EXPECT_EQ(FacebookManager::Instance(), &manager);
        Frames(1);
        // A failed initialisation writes no event, so the file may not exist and counts as no
        // lines.
        const auto lines = std::filesystem::exists(journal->File()) ? ReadJsonLines(journal->File())
                                                                    : std::vector<nlohmann::json>{};
        EXPECT_EQ(lines.size(), c.activated ? 1u : 0u);
        EXPECT_EQ(log.Contains("[Facebook_Manager] Failed to initialize the SDK"), !c.activated);
    }
}

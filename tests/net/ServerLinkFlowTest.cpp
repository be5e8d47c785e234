/*
 * Plays the whole game headless against a development server: registering, authenticating,
 * resending the queue and reloading, then offline starts, resumes, reconnects and faulty servers.
 * A test picks the server first, starts or resumes the game, runs frames until a condition holds,
 * and then judges by the log, the data manager's assets and the saved files. The server has to be
 * chosen before the step that opens a connection. The log keeps growing, so it is cleared before a
 * step whose lines are counted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/AdManagerBridge.h"
#include "app/Scenes.h"
#include "assets/DataManager.h"
#include "net/ApiManager.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/RequestAutoId.h"
#include "net/UserAuthRegisterAPI.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "net/WssRequest.h"
#include "platform/io/Device.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneManager.h"
#include "support/GameWorld.h"
#include "support/ScratchFolder.h"
#include "support/ServerLinkHarness.h"

using namespace fivefold_test;
using Tessory::Data::DataManager;
using Tessory::Data::OfflineRequestsQueueSO;
using Tessory::Managers::AdManagerBridge;
using Tessory::Managers::ApiManager;
using Tessory::Managers::WebSocketsManager;
using Tessory::Networking::RequestAutoId;
using Tessory::Networking::WssRequest;
using Json = nlohmann::ordered_json;

namespace {

bool Authed() {
    // The instance is checked first so that this can be polled before a data manager exists.
    return DataManager::Instance() != nullptr && DataManager::UserData().IsUserAuthed();
}

// Authenticated, and the reload at the end of the queue answered (as a reload, or as already
// processed when an earlier start sent the very same envelope within the same second).
bool LoggedInAndReloaded() {
    // This also guards the queue access below, since Authed() is false while there is no data
    // manager.
    if (!Authed()) {
        return false;
    }
    const auto& list = DataManager::OfflineRequestsQueue().requestList;
    // Only the last entry counts, as older requests may stand before it. The empty check must come
    // first, because back() on an empty vector is undefined.
    return !list.empty() && list.back().requestEndPoint == E_WssEndPoint::user_reload &&
           list.back().isProcessed;
}

// The game, headless, against the development server on a loopback port.
class ServerLinkFlowTest : public ::testing::Test {
protected:
    void TearDown() override { AdManagerBridge::ResetStandIn(); }

    // Starts the game and waits until the user is logged in and reloaded.
    static void StartOnline(fivefold_test::GameWorld& p_world, bool p_restart = false) {
        // Start is for the first run of a world and Restart for the later ones. The log is printed
        // on failure because it shows how far the login came.
        p_restart ? p_world.Restart() : p_world.Start();
        ASSERT_TRUE(FramesUntil(LoggedInAndReloaded)) << ::testing::PrintToString(p_world.Log().Texts());
    }

    // Waits until the start-up connect has failed.
    static void StartOffline(fivefold_test::GameWorld& p_world) {
        p_world.Start();
        ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() == 3; }));
        p_world.Frames(2);
    }

    // A signed user_reload with this id, built as an earlier run did.
    static WssRequest QueuedReload(int p_id) {
        // The constructor takes its id from the shared counter, so the counter is moved to p_id
        // just for this request. The second reset keeps that number from leaking into the game
        // started afterwards.
        RequestAutoId::Reset(p_id);
        WssRequest request(E_WssEndPoint::user_reload);
        RequestAutoId::Reset();
        return request;
    }

    // Writes a queue file as an earlier run left it.
    static void WriteQueue(const std::vector<WssRequest>& p_requests) {
        // Saving through a temporary queue gives the file the asset's own format, with the
        // isProcessed flags as passed in. Call this before the game starts, since a running queue
        // would write its own list over it.
        OfflineRequestsQueueSO queue;
        queue.requestList = p_requests;
        queue.SaveData();
    }

    // Reads the saved file, not the list in memory, so a test can check that both agree.
    static Json Queue() { return ReadSaveFile("OfflineRequestsQueueSO")["requestList"]; }

    // The fixture is built anew for each test, so each one has its own server, where the first
    // account gets user id 1.
    fivefold_test::TestServer _server;
};

TEST_F(ServerLinkFlowTest, FirstStartRegistersAuthenticatesAndReloads) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world);

    // What went out directly, and what came back, in order.
    const auto sent = LinesAfter(world.Log(), "[Register] ");
    // Registration and authentication only. The reload goes out through the queue and does not
    // appear under this prefix.
    ASSERT_EQ(sent.size(), 2u) << ::testing::PrintToString(sent);
    const Json registration = Json::parse(sent[0]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : registration.items()) {
        keys.push_back(key);
    }
    // The order of the keys is part of the check. It survives parsing because Json is the ordered
    // variant; plain nlohmann::json would sort them by name.
    EXPECT_EQ(keys, (std::vector<std::string>{"request", "platform", "device_id", "language", "app_version",
                                              "request_id", "request_time", "request_signature"}));
    EXPECT_EQ(registration["request"], "user_register");
    // Registration takes id 1 from the counter. Authentication carries the fixed id -1 and uses
    // none up, so the reload below has id 2.
    EXPECT_EQ(registration["request_id"], "1");
    // The identifier is the fallback password of encrypted saves: never in the log.
    EXPECT_EQ(registration["device_id"], "***");
    EXPECT_FALSE(world.Log().AnyContains(engine::Device::UniqueIdentifier()));
    EXPECT_EQ(registration["app_version"], engine::Device::AppVersion());
    EXPECT_EQ(registration["language"].get<std::string>().size(), 2u);

    const auto& user = DataManager::UserData();
    EXPECT_EQ(user.userId, 1);
    EXPECT_EQ(user.userAuthToken.size(), 64u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The app version, time and signature that follow are left open.
    EXPECT_EQ(sent[1].rfind(R"({"request":"user_auth","user_id":1,"access_token":"***","app_version":")", 0),
              0u)
        << sent[1];
    EXPECT_NE(sent[1].find(R"("request_id":"-1","request_time":")"), std::string::npos);

    // The third message is compared with itself, so this fixes the first two texts and the total
    // of three. The reload answer is checked on its own by its id.
    EXPECT_EQ(Received(world.Log()),
              (std::vector<std::string>{
                  R"({"response":"user_register","request_id":"1","user_id":1,"access_token":"***"})",
                  R"({"response":"user_auth","request_id":"-1"})", Received(world.Log()).at(2)}));
    EXPECT_EQ(Json::parse(Received(world.Log()).at(2))["request_id"], "2");

    // The account is saved in its own format, for the owner's eyes only, and never logged.
    EXPECT_EQ(engine::FileIO::ReadAll(SaveFile("UserDataSO")),
              R"({"userId":1,"userAuthToken":")" + user.userAuthToken + R"("})");
    struct stat status {};
    ASSERT_EQ(::stat(SaveFile("UserDataSO").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(world.Log().AnyContains(user.userAuthToken));

    // The reload went through the queue and is marked answered there.
    const Json queue = Queue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]["requestEndPoint"], 3);
    EXPECT_EQ(queue[0]["requestId"], 2);
    EXPECT_EQ(queue[0]["isProcessed"], true);
}

TEST_F(ServerLinkFlowTest, LaterStartsOnlyAuthenticate) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world);
    // Taken by value, since the comparison needs the first run's account after the restarts have
    // loaded it again.
    const Tessory::Data::UserDataSO first = DataManager::UserData();

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Without this the registration of the first start would be counted below.
        world.Log().Clear();
        StartOnline(world, true);
        const auto sent = LinesAfter(world.Log(), "[Register] ");
        ASSERT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
        EXPECT_EQ(sent[0].rfind(R"({"request":"user_auth","user_id":1,)", 0), 0u);
        EXPECT_EQ(DataManager::UserData().userId, first.userId);
        EXPECT_EQ(DataManager::UserData().userAuthToken, first.userAuthToken);
        // The answered reload of the run before was cleared; only this run's is queued.
        const Json queue = Queue();
        ASSERT_EQ(queue.size(), 1u);
        // Nothing was registered in this run and authentication uses -1, so the reload is the
        // first to draw from the counter.
        EXPECT_EQ(queue[0]["requestId"], 1);
    }
}

TEST_F(ServerLinkFlowTest, AnOfflineStartContinuesTheIdsOfTheQueuedRequests) {
    struct Case {
        std::vector<int> queuedIds;
        int nextId;
    };
    // The last queued entry decides, not the highest: 39, 40, 41 continue with 42, but 7, 3
    // continue with 4. An empty queue starts at 1.
    for (const Case& c : {Case{{39, 40, 41}, 42}, Case{{}, 1}, Case{{7, 3}, 4}}) {
        SCOPED_TRACE(c.nextId);
        fivefold_test::GameWorld world;
        UseNoServer();
        std::vector<WssRequest> queued;
        for (const int id : c.queuedIds) {
            queued.push_back(QueuedReload(id));
        }
        WriteQueue(queued);
        StartOffline(world);
        // Building a request is the way to read the counter here. It is never queued, so the queue
        // size below is still that of the file.
        EXPECT_EQ(WssRequest(E_WssEndPoint::user_reload).requestId, c.nextId);
        EXPECT_EQ(Queue().size(), c.queuedIds.size());
        EXPECT_FALSE(DataManager::UserData().IsUserAuthed());
        EXPECT_EQ(LinesAfter(world.Log(), "[Register] ").size(), 0u);
        EXPECT_TRUE(world.Log().AnyContains("[WSS] WebSocket Error: "));
    }
}

TEST_F(ServerLinkFlowTest, QueuedRequestsAreResentByteForByteBeforeTheReload) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world);
    // The answered reload of that run, as if its answer had been lost; one more that never
    // went out; and one answered long ago.
    WssRequest lost = DataManager::OfflineRequestsQueue().requestList.at(0);
    // This one has id 2, because the registration of that run took id 1. The server has already
    // answered it, which the answers below depend on.
    lost.isProcessed = false;
    WssRequest answered = QueuedReload(30);
    answered.isProcessed = true;
    const WssRequest unsent = QueuedReload(41);

    // The run is ended before its queue file is replaced, since a live queue rewrites that file at
    // its next change.
    engine::Engine::Reset();
    WriteQueue({answered, lost, unsent});
    world.Log().Clear();
    StartOnline(world, true);
    // StartOnline can return as soon as the request with id 41 is answered, because that is also a
    // processed user_reload at the end of the list. The real end is a list holding only the new
    // reload with id 1.
    ASSERT_TRUE(FramesUntil([] {
        const auto& list = DataManager::OfflineRequestsQueue().requestList;
        return list.size() == 1 && list[0].requestId == 1 && list[0].isProcessed;
    }));

    // The server knows the lost one by its signature, so it came back exactly as queued;
    // the reload that follows waited for the last answer and starts the ids again.
    EXPECT_EQ(Received(world.Log()).at(0), R"({"response":"user_auth","request_id":"-1"})");
    EXPECT_EQ(Received(world.Log()).at(1), R"({"response":"already_processed","request_id":"2"})");
    // This one had not reached the server before, so it gets a full reload answer instead of
    // already_processed.
    EXPECT_EQ(Json::parse(Received(world.Log()).at(2))["request_id"], "41");
    EXPECT_EQ(Json::parse(Received(world.Log()).at(2))["response"], "user_reload");
    EXPECT_EQ(Json::parse(Received(world.Log()).at(3))["request_id"], "1");
    // Four answers for the authentication, 2, 41 and 1 leave no room for id 30, so the entry
    // marked as processed was not sent again.
    EXPECT_EQ(Received(world.Log()).size(), 4u);

    const auto& list = DataManager::OfflineRequestsQueue().requestList;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].requestId, 1);
    // The new request replaced the lost one in the list; it is not the old message under another
    // id.
    EXPECT_NE(list[0].requestMessage, lost.requestMessage);
    EXPECT_EQ(Queue().size(), 1u);
}

TEST_F(ServerLinkFlowTest, TwoInstallationsGetTwoAccountsAndEachKeepsItsOwn) {
    fivefold_test::ScratchFolder first;
    fivefold_test::ScratchFolder second;
    fivefold_test::GameWorld world;
    UseServer(_server);
    auto startIn = [&](const fivefold_test::ScratchFolder& p_folder, bool p_restart) {
        // The engine is reset before the data path changes, so the earlier run ends while its own
        // folder is still set. The account is returned as a copy and so outlives the next reset.
        engine::Engine::Reset();
        engine::Paths::SetPersistentDataPath(p_folder.Path());
        world.Log().Clear();
        StartOnline(world, p_restart);
        return DataManager::UserData();
    };
    // Only the very first call starts the world; every later one restarts it, also when the folder
    // is new.
    const auto a = startIn(first, false);
    const auto b = startIn(second, true);
    EXPECT_NE(a.userId, b.userId);
    EXPECT_NE(a.userAuthToken, b.userAuthToken);
    for (int round = 0; round < 2; ++round) {
        const auto againA = startIn(first, true);
        // Has to be checked before the next startIn, which clears the log.
        EXPECT_EQ(LinesAfter(world.Log(), "[Register] ").size(), 1u); // user_auth only
        const auto againB = startIn(second, true);
        EXPECT_EQ(againA.userId, a.userId);
        EXPECT_EQ(againA.userAuthToken, a.userAuthToken);
        EXPECT_EQ(againB.userId, b.userId);
        EXPECT_EQ(againB.userAuthToken, b.userAuthToken);
    }
    // The server's log covers all six starts, two first ones and two rounds of two, so exactly two
    // registrations mean that no later start made a new account.
    int registrations = 0;
    for (const auto& line : _server.Log()) {
        registrations += line.rfind("[DevServer] registered user", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(registrations, 2);
}

TEST_F(ServerLinkFlowTest, TheReconnectTaskRegistersWhenNoAccountIsStored) {
    // Started offline with no account; the server comes later.
    for (const bool withQueuedRequest : {false, true}) {
        SCOPED_TRACE(withQueuedRequest);
        fivefold_test::GameWorld world;
        UseNoServer();
        if (withQueuedRequest) {
            WriteQueue({QueuedReload(5)});
        }
        StartOffline(world);
        // The game stays offline after this. The new address matters only when the resume below
        // opens a connection.
        UseServer(_server);

        // A resume in the play scene finds no connection and reconnects.
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
        // Checked before any frame has run, so the reconnect must begin within the resume call
        // itself.
        EXPECT_TRUE(world.Log().Contains("[UserAuth] Trying to reconnect"));
        ASSERT_TRUE(FramesUntil([&] {
            // With a queued request the first reload answer may be the one for id 5, while the new
            // reload is still on its way. That is why the queue is awaited separately below.
            return Authed() && HasReceived(world.Log(), R"("response":"user_reload")");
        })) << ::testing::PrintToString(world.Log().Texts());
        EXPECT_TRUE(DataManager::UserData().IsPlayerRegistered());
        const auto sent = LinesAfter(world.Log(), "[Register] ");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].rfind(R"({"request":"user_register",)", 0), 0u);
        EXPECT_EQ(sent[1].rfind(R"({"request":"user_auth",)", 0), 0u);
        // A reload sent before authentication is answered with an error, so the absence of errors
        // shows that the queued request was held back.
        EXPECT_FALSE(HasReceived(world.Log(), R"("error")"));
        // The queued request (if any) went out after the authentication, then a new reload.
        ASSERT_TRUE(FramesUntil([] {
            const auto& list = DataManager::OfflineRequestsQueue().requestList;
            // The newest request is the last entry, and once it is answered the whole sequence is
            // over.
            return !list.empty() && list.back().isProcessed;
        }));
        // An answered entry stays in the list here, so the old request and the new reload make
        // two.
        EXPECT_EQ(DataManager::OfflineRequestsQueue().requestList.size(), withQueuedRequest ? 2u : 1u);
    }
}

TEST_F(ServerLinkFlowTest, AResumeInThePlaySceneReloadsTheUser) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world);
    ASSERT_TRUE(WebSocketsManager::IsConnected());
    world.Log().Clear();

    engine::Engine::SendApplicationPause(true);
    engine::Engine::SendApplicationPause(false);
    // The reload is queued during the resume call, with no frame in between. It has id 3, after
    // the registration with 1 and the first reload with 2.
    EXPECT_EQ(DataManager::OfflineRequestsQueue().requestList.size(), 2u);
    ASSERT_TRUE(FramesUntil(
        [&] { return HasReceived(world.Log(), R"({"response":"user_reload","request_id":"3")"); }));
    EXPECT_FALSE(world.Log().Contains("[UserAuth] Trying to reconnect"));
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Queue()[1]["isProcessed"], true);

    // Nothing while a full-screen ad is up.
    AdManagerBridge::SetStandIn({[] { return true; }, nullptr, nullptr});
    engine::Engine::SendApplicationPause(true);
    engine::Engine::SendApplicationPause(false);
    // The count is unchanged from before the ad, so this resume queued nothing.
    EXPECT_EQ(DataManager::OfflineRequestsQueue().requestList.size(), 2u);
}

TEST_F(ServerLinkFlowTest, AResumeOutsideThePlaySceneSendsNothing) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world);
    // The same managers in a scene of another name.
    engine::SceneManager::Register("Scene_Other", BuildGameScene);
    engine::SceneManager::LoadScene("Scene_Other");
    world.Frames(2);
    ASSERT_NE(DataManager::Instance(), nullptr);
    // Counted after the scene change, so that only the resume can make a difference.
    const std::size_t queued = DataManager::OfflineRequestsQueue().requestList.size();
    world.Log().Clear();
    engine::Engine::SendApplicationPause(true);
    engine::Engine::SendApplicationPause(false);
    // Gives a delayed reaction time to show up before the checks.
    world.Frames(2);
    EXPECT_EQ(DataManager::OfflineRequestsQueue().requestList.size(), queued);
    EXPECT_FALSE(world.Log().Contains("[UserAuth] Trying to reconnect"));
}

TEST_F(ServerLinkFlowTest, ANewReconnectReplacesOneWaitingForAuthentication) {
    fivefold_test::GameWorld world;
    UseServer(_server);
    StartOnline(world); // an account to authenticate with
    devserver::Faults faults;
    // This server accepts connections but answers nothing, so each authentication stays pending
    // for as long as the test needs.
    faults.neverAnswer = true;
    fivefold_test::TestServer silent(faults);
    UseServer(silent);
    world.Log().Clear();
    world.Restart();
    // The first connection must have sent its user_auth before the reconnects begin, or the line
    // counts below would be off.
    ASSERT_TRUE(FramesUntil([&] { return world.Log().AnyContains(R"([Register] {"request":"user_auth")"); }));

    auto& userModule = ApiManager::UserAuthRegister();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        userModule.TryReconnectToServer(nullptr, nullptr);
        ASSERT_TRUE(
            FramesUntil([&] { return LinesAfter(world.Log(), "[Register] ").size() == 1u + attempt; }));
        EXPECT_TRUE(userModule.IsReconnecting());
    }
    EXPECT_EQ(world.Log().Count("[UserAuth] Trying to reconnect"), 2u);
    // One connection was opened by the restart and one by each of the two reconnects.
    EXPECT_EQ(world.Log().Count("[WSS] WebSocket is Open"), 3u);
    EXPECT_FALSE(Authed());

    // Still no answer: the newest connection is closed 4 s after its last send.
    world.Seconds(3.9);
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    // 3.9 s lie just inside the limit of 4 s, and these 0.2 s bring the total to 4.1 s, just past
    // it.
    world.Seconds(0.2);
    EXPECT_FALSE(WebSocketsManager::IsConnected());
    EXPECT_TRUE(userModule.IsReconnecting()); // it waits for the next trigger to replace it
}

TEST_F(ServerLinkFlowTest, BrokenAnswersAtStartAreRecoveredByTheNextResume) {
    devserver::Faults dropped;
    dropped.dropMidMessage = true;
    devserver::Faults malformed;
    malformed.malformed = true;
    // Each fault has its own world and its own broken server, so the second round starts without
    // an account again.
    for (const devserver::Faults& faults : {dropped, malformed}) {
        SCOPED_TRACE(faults.malformed ? "cut in half" : "dropped mid-message");
        fivefold_test::GameWorld world;
        fivefold_test::TestServer broken(faults);
        UseServer(broken);
        world.Start();
        ASSERT_TRUE(FramesUntil([&] {
            // The two faults show up differently: half a message still arrives and is rejected by
            // the API manager, while a drop in the middle closes the connection with code 1006.
            return faults.malformed
                       ? world.Log().AnyContains("[API Manager] Received a message that is not a JSON object")
                       : world.Log().AnyContains("[WSS] WebSocket Closed!\nCode: 1006");
        })) << ::testing::PrintToString(world.Log().Texts());
        world.Frames(5);
        EXPECT_FALSE(DataManager::UserData().IsPlayerRegistered());
        EXPECT_EQ(ReadSaveFile("UserDataSO"), nullptr);

        UseServer(_server);
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
        ASSERT_TRUE(FramesUntil(LoggedInAndReloaded)) << ::testing::PrintToString(world.Log().Texts());
        // Compared with the id in memory rather than a fixed number, because both rounds register
        // with the same _server.
        EXPECT_EQ(ReadSaveFile("UserDataSO")["userId"], DataManager::UserData().userId);
        EXPECT_TRUE(ReadSaveFile("OfflineRequestsQueueSO").is_object());
    }
}

} // namespace

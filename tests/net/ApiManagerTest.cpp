/*
 * Drives the client's message handling and its request queue, either by handing texts straight to
 * the receiving callback or by sending requests, with no server or with a local test server. A
 * received message takes two routes: its request id marks the matching queue entry as processed
 * and the queue is saved, while its endpoint name picks the callbacks to run. The fixture watches
 * both, through the flags of the queue and the names gathered in _calls. Queue, id counter and
 * listener lists are reached statically, so the tests rely on SetUp for their starting state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/DataManager.h"
#include "assets/DataManagerBuilder.h"
#include "net/ApiManager.h"
#include "net/ApiManagerBuilder.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/RequestAutoId.h"
#include "net/UserAuthRegisterAPI.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "net/WssRequest.h"
#include "platform/io/LogCapture.h"
#include "platform/net/WebSocketClient.h"
#include "platform/scene/GameObject.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"
#include "support/ServerLinkHarness.h"

using namespace fivefold_test;
using Tessory::Data::DataManager;
using Tessory::Managers::ApiManager;
using Tessory::Managers::WebSocketsManager;
using Tessory::Networking::RequestAutoId;
using Tessory::Networking::WssRequest;
using Json = nlohmann::ordered_json;

namespace {

// These two lines together are the sign that an error answer made the client reconnect. The tests
// look for them in the log, so a change of wording in the client must be made here too.
const char* const RECONNECT_LINE = "[UserAuth] Trying to reconnect";
const char* const UNKNOWN_ERROR_LINE =
    "[API Manager] Unknown parsed error, check wss for error type. Client now forces a UserReload.";

// The data manager and the API manager of the play scene, no game server, three queued
// requests (ids 1 to 3), and a probe on every endpoint's callback list.
class ApiManagerTest : public fivefold_test::EngineTest {
protected:
    // The order matters: the server setting comes before the managers are built, and the id
    // counter is reset before the first request, so the queue holds ids 1, 2 and 3. The probes
    // join last and put the name of their endpoint into _calls whenever its callbacks run.
    void SetUp() override {
        EngineTest::SetUp();
        UseNoServer();
        RequestAutoId::Reset();
        engine::GameObject& managers = engine::GameObject::Create("Managers");
        Tessory::Data::BuildDataManager(managers);
        Tessory::Managers::BuildApiManager(managers);
        Frames(1);
        for (int i = 0; i < 3; ++i) {
            Queue().QueueRequest(WssRequest(E_WssEndPoint::user_reload));
        }
        for (const E_WssEndPoint endPoint : AllWssEndPoints()) {
            _probes.push_back(ApiManager::responseListenersList.at(endPoint).Join(
                [this, endPoint](const Json&) { _calls.push_back(std::string(ToString(endPoint))); }));
        }
    }
    // Settings are reset last, so the base class still tears the engine down under the settings of
    // the test.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Settings::Reset();
    }

    static Tessory::Data::OfflineRequestsQueueSO& Queue() { return DataManager::OfflineRequestsQueue(); }

    // As a message arrives on the connection.
    void Receive(const std::string& p_text) { WebSocketsManager::OnMessageReceived(_client, p_text); }

    // The flags come in queue order, so after SetUp index 0 is request 1: a message with id 2
    // gives false, true, false.
    std::vector<bool> Processed() const {
        std::vector<bool> flags;
        for (const auto& request : Queue().requestList) {
            flags.push_back(request.isProcessed);
        }
        return flags;
    }

    // Declared first, so among these members the folder is made before the others and destroyed
    // after them.
    fivefold_test::ScratchFolder _data{true};
    engine::LogCapture _log;
    engine::WebSocketClient _client{"wss://127.0.0.1:1/"};
    std::vector<std::string> _calls;
    // Members are destroyed in reverse order, so the subscriptions go before _calls, the vector
    // their callbacks write to.
    std::vector<engine::Subscription> _probes;
};

TEST_F(ApiManagerTest, EachResponseMarksItsRequestAndReachesItsEndpoint) {
    struct Case {
        const char* text;
        std::vector<std::string> calls;
        std::vector<bool> processed;
        bool reconnects;
    };
    // The id and the endpoint are handled apart. Id 99 matches no entry, yet the user_reload
    // callback runs; "User_Reload" differs in case and counts as none, yet request 2 is marked.
    // Only an error whose name is missing, unknown, "none" or not a string starts a reconnect,
    // while a known name such as invalid_value is just marked.
    const Case cases[] = {
        {R"({"response":"user_auth","request_id":"-1"})", {"user_auth"}, {false, false, false}, false},
        {R"({"response":"user_reload","request_id":"2"})", {"user_reload"}, {false, true, false}, false},
        {R"({"response":"already_processed","request_id":"3"})",
         {"already_processed"},
         {false, false, true},
         false},
        {R"({"response":"error","request_id":"1","error":"invalid_value"})",
         {"error"},
         {true, false, false},
         false},
        {R"({"response":"error","request_id":1,"error":"authentication_failure"})",
         {"error"},
         {true, false, false},
         false},
        {R"({"response":"error","request_id":"2"})", {"error"}, {false, true, false}, true},
        {R"({"response":"error","request_id":"2","error":"no_such_error"})",
         {"error"},
         {false, true, false},
         true},
        {R"({"response":"error","request_id":"2","error":"none"})", {"error"}, {false, true, false}, true},
        {R"({"response":"error","request_id":"2","error":5})", {"error"}, {false, true, false}, true},
        {R"({"response":"User_Reload","request_id":"2"})", {"none"}, {false, true, false}, false},
        {R"({"response":3,"request_id":"2"})", {"none"}, {false, true, false}, false},
        {R"({"request_id":"3"})", {"none"}, {false, false, true}, false},
        {R"({"response":"user_reload","request_id":"99"})", {"user_reload"}, {false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one queue, so the flags are cleared first and each result comes from a
        // single message.
        for (auto& request : Queue().requestList) {
            request.isProcessed = false;
        }
        _calls.clear();
        _log.Clear();
        // With the old file gone, the file read below can only have been written by this message.
        std::filesystem::remove(SaveFile("OfflineRequestsQueueSO"));
        Receive(c.text);
        EXPECT_EQ(_calls, c.calls);
        EXPECT_EQ(Processed(), c.processed);
        // The queue file is written for every message, matched or not.
        const Json saved = ReadSaveFile("OfflineRequestsQueueSO");
        ASSERT_TRUE(saved.is_object());
        // An answered request is marked and stays in the list, so the size never drops.
        EXPECT_EQ(saved["requestList"].size(), 3u);
        EXPECT_EQ(_log.Contains(UNKNOWN_ERROR_LINE), c.reconnects);
        EXPECT_EQ(_log.Contains(RECONNECT_LINE), c.reconnects);
        EXPECT_EQ(ApiManager::UserAuthRegister().IsReconnecting(), c.reconnects);
        ApiManager::UserAuthRegister().TryReconnectToServer(nullptr, nullptr);
        // A reconnect still running would make the next case see IsReconnecting as true, whatever
        // its own message did.
        FramesUntil([] { return !ApiManager::UserAuthRegister().IsReconnecting(); });
    }
}

TEST_F(ApiManagerTest, TextThatIsNoJsonObjectCountsAsEndpointNoneAndIdZero) {
    // Without this entry an id of 0 would match nothing, and the test could not tell id 0 from an
    // id that was never looked up.
    Queue().requestList[1].requestId = 0; // an entry that id 0 would match
    std::string deep(200, '[');
    deep += std::string(200, ']');
    // The texts cover valid JSON of other kinds, an object without its closing brace, an empty
    // text, bytes that are not UTF-8 and 200 nested arrays. The last one looks like an object, but
    // 1e400 is beyond the range of a double, so it is refused as well.
    for (const std::string& text :
         {std::string("[1,2,3]"), std::string("42"), std::string(R"("user_auth")"), std::string("null"),
          std::string(R"({"response":"user_auth","request_id":"-1")"), std::string(""),
          std::string("\xff\xfe"), deep, std::string(R"({"request_id":1e400})")}) {
        SCOPED_TRACE(text.substr(0, 40));
        for (auto& request : Queue().requestList) {
            request.isProcessed = false;
        }
        _calls.clear();
        _log.Clear();
        Receive(text);
        EXPECT_EQ(_calls, std::vector<std::string>{"none"});
        EXPECT_EQ(Processed(), (std::vector<bool>{false, true, false}));
        // Counts the lines that start with the notice, since exactly one is wanted for each
        // message.
        std::size_t notices = 0;
        for (const auto& line : _log.Texts()) {
            notices +=
                line.rfind("[API Manager] Received a message that is not a JSON object", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(notices, 1u) << ::testing::PrintToString(_log.Texts());
        EXPECT_TRUE(_log.Contains("[WSS] MessageReceived : " + text));
        EXPECT_EQ(ApiManager::Instance()->CachedEndPoint(), E_WssEndPoint::none);
    }
}

TEST_F(ApiManagerTest, TheRequestIdIsReadFromANumberOrAString) {
    struct Case {
        const char* id;
        std::vector<bool> processed;
    };
    // A fraction is cut off, so 2.9 marks request 2, and spaces or a plus sign in a string are
    // accepted, but "2x" is refused as a whole. 4294967298 is 2 to the power 32 plus 2: cut to 32
    // bits it would become 2 and mark the wrong request. The value true must not pass as 1.
    const Case cases[] = {
        {R"("2")", {false, true, false}},   {"2", {false, true, false}},
        {"2.9", {false, true, false}},      {R"(" 3 ")", {false, false, true}},
        {R"("+3")", {false, false, true}},  {R"("2x")", {false, false, false}},
        {R"("")", {false, false, false}},   {"true", {false, false, false}},
        {"[2]", {false, false, false}},     {"4294967298", {false, false, false}},
        {R"("-1")", {false, false, false}}, {"null", {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (auto& request : Queue().requestList) {
            request.isProcessed = false;
        }
        Receive(std::string(R"({"response":"user_reload","request_id":)") + c.id + "}");
        EXPECT_EQ(Processed(), c.processed);
    }
}

TEST_F(ApiManagerTest, ARegistrationAnswerIsStoredOnlyWhenComplete) {
    auto& user = DataManager::UserData();
    // Three incomplete answers: an id that is no number with a good token, an id without a token,
    // and an id with an empty token. Each must leave one warning, no account in memory and no file
    // on disk.
    Receive(R"({"response":"user_register","request_id":"1","user_id":"x","access_token":"abc"})");
    Receive(R"({"response":"user_register","request_id":"1","user_id":7})");
    Receive(R"({"response":"user_register","request_id":"1","user_id":7,"access_token":""})");
    EXPECT_FALSE(user.IsPlayerRegistered());
    EXPECT_EQ(
        _log.Count("[UserAuth] A registration response without a user id and an access token was ignored"),
        3u);
    EXPECT_FALSE(std::filesystem::exists(SaveFile("UserDataSO")));

    Receive(R"({"response":"user_register","request_id":"1","user_id":7,"access_token":"secret-token"})");
    EXPECT_EQ(user.userId, 7);
    EXPECT_EQ(user.userAuthToken, "secret-token");
    EXPECT_FALSE(user.IsUserAuthed()); // a registration is no authentication
    EXPECT_EQ(engine::FileIO::ReadAll(SaveFile("UserDataSO")),
              R"({"userId":7,"userAuthToken":"secret-token"})");
    // Received messages are logged, so this shows that the token was taken out of the text before
    // it got there.
    EXPECT_FALSE(_log.AnyContains("secret-token"));

    Receive(R"({"response":"user_auth","request_id":"-1","anything":[1]})");
    EXPECT_TRUE(user.IsUserAuthed());
}

// An exception from a callback ends in a log line and does not reach the caller of Receive. The
// request is marked all the same, so a failing listener does not leave an answered request
// waiting.
TEST_F(ApiManagerTest, AFailingCallbackIsLoggedAndTheMessageStillLogged) {
    auto failing = ApiManager::responseListenersList.at(E_WssEndPoint::user_reload).Join([](const Json&) {
        throw std::runtime_error("disk full");
    });
    Receive(R"({"response":"user_reload","request_id":"2"})");
    EXPECT_TRUE(_log.Contains("[WSS] Handling a message failed: disk full"));
    EXPECT_TRUE(_log.Contains(R"([WSS] MessageReceived : {"response":"user_reload","request_id":"2"})"));
    EXPECT_EQ(Processed(), (std::vector<bool>{false, true, false}));
}

TEST_F(ApiManagerTest, ARequestWhileOfflineIsQueuedAndStartsTheReconnectTask) {
    ApiManager::UserAuthRegister().UserReload();
    const Json saved = ReadSaveFile("OfflineRequestsQueueSO")["requestList"];
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[3]["requestEndPoint"], 3);
    // Ids 1 to 3 went to the requests of SetUp, so the new one gets 4.
    EXPECT_EQ(saved[3]["requestId"], 4);
    EXPECT_EQ(saved[3]["isProcessed"], false);
    EXPECT_EQ(saved[3]["requestMessage"], Queue().requestList[3].requestMessage);
    EXPECT_TRUE(_log.Contains(RECONNECT_LINE));
    ASSERT_TRUE(FramesUntil([] { return !ApiManager::UserAuthRegister().IsReconnecting(); }));
    // A request that goes out leaves a log line with this tag, as the direct request in the next
    // test does, so its absence means nothing was sent.
    EXPECT_FALSE(_log.AnyContains("[Register] "));
    EXPECT_EQ(Queue().requestList.size(), 4u); // still waiting for a connection
}

TEST_F(ApiManagerTest, ADirectRequestGoesOutWithoutTheQueue) {
    // A direct request has no queue to fall back on, so without a connection it throws instead of
    // waiting.
    EXPECT_THROW(ApiManager::UserAuthRegister().SendDirectAPIRequest(E_WssEndPoint::user_reload),
                 std::logic_error);
    fivefold_test::TestServer server;
    UseServer(server);
    WebSocketsManager::ConnectSocket();
    ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::IsConnected(); }));
    // Taken before sending, because a received message makes the client write the queue file
    // again. Equal content at the end shows that the direct request was not stored and that its
    // answer marked none of the three entries.
    const std::string before = engine::FileIO::ReadAll(SaveFile("OfflineRequestsQueueSO"));
    _log.Clear();
    ApiManager::UserAuthRegister().SendDirectAPIRequest(E_WssEndPoint::user_reload);
    EXPECT_EQ(Queue().requestList.size(), 3u);
    ASSERT_TRUE(FramesUntil([this] { return !_calls.empty(); }));
    EXPECT_EQ(_calls, std::vector<std::string>{"error"}); // nobody is authenticated
    EXPECT_TRUE(_log.AnyContains(R"([Register] {"request":"user_reload","request_id":")"));
    EXPECT_EQ(Queue().requestList.size(), 3u);
    EXPECT_EQ(engine::FileIO::ReadAll(SaveFile("OfflineRequestsQueueSO")), before);
}

TEST_F(ApiManagerTest, AFloodOfAnswersLosesNothingFromTheQueue) {
    constexpr int FLOOD = 10000;
    devserver::Faults faults;
    faults.flood = FLOOD;
    fivefold_test::TestServer server(faults);
    UseServer(server);
    WebSocketsManager::ConnectSocket();
    ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::IsConnected(); }));
    // Copies of the texts of the two requests that are not sent, to compare with after the flood.
    const std::vector<std::string> messages{Queue().requestList[0].requestMessage,
                                            Queue().requestList[2].requestMessage};
    WebSocketsManager::SendRequest(Queue().requestList[1].requestMessage);
    bool alwaysLoadable = true;
    ASSERT_TRUE(FramesUntil(
        [&] {
            // The queue file is read back from disk into a fresh object at each check, while
            // messages keep coming. A file caught half written or short of an entry would turn
            // alwaysLoadable false, and it stays false from then on.
            Tessory::Data::OfflineRequestsQueueSO reread;
            alwaysLoadable =
                alwaysLoadable && DataManager::LoadFromFile(reread) && reread.requestList.size() == 3;
            return _calls.size() >= static_cast<std::size_t>(FLOOD);
        },
        200000));
    EXPECT_TRUE(alwaysLoadable);
    // The wait ends at 10000 calls or more, so this equality also rules out extra ones up to that
    // point.
    EXPECT_EQ(_calls.size(), static_cast<std::size_t>(FLOOD));
    EXPECT_EQ(Processed(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Queue().requestList[0].requestMessage, messages[0]);
    EXPECT_EQ(Queue().requestList[2].requestMessage, messages[1]);
    EXPECT_FALSE(_log.Contains(RECONNECT_LINE)); // a named error is only marked
    EXPECT_TRUE(WebSocketsManager::IsConnected());
}

TEST_F(ApiManagerTest, AQueuedOnlyRequestIsSavedAndNeitherSentNorReconnected) {
    ApiManager::UserAuthRegister().QueueApiRequest(E_WssEndPoint::level_start, {{"level", 4}});
    const Json saved = ReadSaveFile("OfflineRequestsQueueSO")["requestList"];
    ASSERT_EQ(saved.size(), 4u);
    // The endpoint is stored as a number, here 4 for level_start. Renumbering the enum would
    // change the meaning of queue files already on a player's disk.
    EXPECT_EQ(saved[3]["requestEndPoint"], 4);
    // The extra fields stand right after the request name, and the comma at the end of the pattern
    // shows that more fields follow them.
    EXPECT_NE(saved[3]["requestMessage"].get<std::string>().find(R"({"request":"level_start","level":4,)"),
              std::string::npos);
    EXPECT_FALSE(_log.Contains(RECONNECT_LINE));
    EXPECT_FALSE(ApiManager::UserAuthRegister().IsReconnecting());
}

TEST_F(ApiManagerTest, ErasingTheLocalFilesRemovesTheQueueAndTheAccount) {
    // Writes the account file, so that both files exist before the erase; otherwise their absence
    // afterwards would prove nothing.
    DataManager::UserData().SaveUserAuthData(3, "t");
    ASSERT_TRUE(std::filesystem::exists(SaveFile("UserDataSO")));
    ASSERT_TRUE(std::filesystem::exists(SaveFile("OfflineRequestsQueueSO")));
    DataManager::Instance()->EraseAllLocalFiles();
    EXPECT_FALSE(std::filesystem::exists(SaveFile("UserDataSO")));
    EXPECT_FALSE(std::filesystem::exists(SaveFile("OfflineRequestsQueueSO")));
    // Only the files go. The three requests are still in memory, so the next write of the queue
    // would put them back on disk.
    EXPECT_EQ(Queue().requestList.size(), 3u); // memory is left as it is
}

} // namespace

/*
 * Runs WebSocketsManager on a game object in the test engine and checks how it connects, times
 * out, closes and logs. A test points the settings at a server, calls the manager's static
 * methods, then steps frames or seconds until the status changes or an answer arrives. Answers
 * come through OnWebSocketMessageReceived, and the fixture's handler stores them for the checks.
 * The settings are read for a connection, so a test puts them in place before it calls
 * ConnectSocket.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/RequestAutoId.h"
#include "net/WebSocketsManager.h"
#include "net/WssRequest.h"
#include "platform/io/LogCapture.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"
#include "support/ServerLinkHarness.h"

using namespace fivefold_test;
using Tessory::Managers::WebSocketsManager;
using Tessory::Networking::RequestAutoId;
using Tessory::Networking::WssRequest;

namespace {

// The values WebSocketStatus returns. 0, 1 and 3 match the ready states of a browser's WebSocket,
// where 2 is closing; 4 is what the manager gives before there is a connection.
constexpr int CONNECTING = 0;
constexpr int OPEN = 1;
constexpr int CLOSED = 3;
constexpr int UNKNOWN = 4;

// The connection manager on its own, with a record of what reached the message event and of
// the log at that moment.
class WebSocketsManagerTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RequestAutoId::Reset();
        engine::GameObject::Create("ApiManager").AddComponent<WebSocketsManager>();
        _received = WebSocketsManager::OnWebSocketMessageReceived.Join([this](const std::string& p_message) {
            _messages.push_back(p_message);
            // Looks in the log while the event is still being dispatched: false means that the
            // handler ran before the message was logged.
            _loggedBeforeDispatch.push_back(_log.AnyContains("[WSS] MessageReceived : " + p_message));
        });
        Frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown(); // the manager goes, and its connections with it
        engine::Settings::Reset();
    }

    static void Open() {
        WebSocketsManager::ConnectSocket();
        EXPECT_EQ(WebSocketsManager::WebSocketStatus(), CONNECTING);
        // The wait ends as soon as the status leaves CONNECTING, so a refused connection fails at
        // the next line instead of using up the whole wait.
        ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() != CONNECTING; }));
        ASSERT_EQ(WebSocketsManager::WebSocketStatus(), OPEN);
    }

    // A request the server answers with an error (no user is authenticated).
    static std::string Reload() { return WssRequest(E_WssEndPoint::user_reload).requestMessage; }

    engine::LogCapture _log;
    std::vector<std::string> _messages;
    // In step with _messages: entry i tells whether message i was already in the log when the
    // event delivered it.
    std::vector<bool> _loggedBeforeDispatch;
    engine::Subscription _received;
};

TEST_F(WebSocketsManagerTest, WithoutAConnectionNothingIsOpenAndNothingCanBeSent) {
    EXPECT_FALSE(WebSocketsManager::IsConnected());
    EXPECT_EQ(WebSocketsManager::WebSocketStatus(), UNKNOWN);
    EXPECT_THROW(WebSocketsManager::SendRequest("{}"), std::logic_error);
    // Closing without a connection is accepted quietly, while sending without one throws.
    WebSocketsManager::CloseSocket();
    EXPECT_FALSE(_log.Contains("[WSS] WebSocket Closed"));
}

TEST_F(WebSocketsManagerTest, TheUriComesFromTheSettings) {
    engine::Settings::Override(WebSocketsManager::HOST_SETTING, "game.example");
    engine::Settings::Override(WebSocketsManager::PORT_SETTING, "8443");
    EXPECT_EQ(WebSocketsManager::DEV_URI(), "wss://game.example:8443/");
    EXPECT_EQ(WebSocketsManager::LIVE_URI(), WebSocketsManager::DEV_URI());
    engine::Settings::Override(WebSocketsManager::HOST_SETTING, "::1");
    engine::Settings::Override(WebSocketsManager::PORT_SETTING, "9000");
    EXPECT_EQ(WebSocketsManager::DEV_URI(), "wss://[::1]:9000/");
}

TEST_F(WebSocketsManagerTest, ARefusedConnectionIsLoggedAndEndsClosed) {
    UseNoServer();
    WebSocketsManager::ConnectSocket();
    ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() != CONNECTING; }));
    EXPECT_EQ(WebSocketsManager::WebSocketStatus(), CLOSED);
    EXPECT_FALSE(WebSocketsManager::IsConnected());
    EXPECT_TRUE(_log.AnyContains("[WSS] WebSocket Error: "));
    EXPECT_TRUE(_log.AnyContains("Connection refused"));
    // The connection never opened, so there was no close frame to supply a reason: the code is
    // 1006 and the message is empty.
    EXPECT_TRUE(_log.Contains("[WSS] WebSocket Closed!\nCode: 1006\nMessage: "));
    EXPECT_FALSE(_log.Contains("[WSS] WebSocket is Open"));
}

TEST_F(WebSocketsManagerTest, AnUntrustedOrMisnamedServerIsRefused) {
    fivefold_test::TestServer misnamed(devserver::Faults{}, {"example.invalid"});
    fivefold_test::TestServer trusted;
    struct Case {
        const char* name;
        const fivefold_test::TestServer& server;
        std::string caFile;
        const char* error;
    };
    // The misnamed server plays two parts. Its CA file is the wrong one for the trusted server in
    // the second case and the right one for itself in the third, where only the host name is left
    // to refuse.
    const Case cases[] = {
        {"system store only", trusted, "", "certificate verify failed"},
        {"another server's certificate", trusted, misnamed.CaFile().string(), "certificate verify failed"},
        {"certificate for another host", misnamed, misnamed.CaFile().string(), "hostname mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServer(c.server);
        // Set after UseServer, so that the CA file of this case is the one in force when the
        // manager connects.
        engine::Settings::Override(WebSocketsManager::CA_FILE_SETTING, c.caFile);
        // Each case must produce its own error: a line left from the case before could satisfy the
        // check.
        _log.Clear();
        WebSocketsManager::ConnectSocket();
        ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() != CONNECTING; }));
        EXPECT_EQ(WebSocketsManager::WebSocketStatus(), CLOSED);
        EXPECT_TRUE(_log.AnyContains(c.error)) << ::testing::PrintToString(_log.Texts());
        EXPECT_FALSE(_log.Contains("[WSS] WebSocket is Open"));
    }
}

// A CA file named but unusable leaves the game offline: said once, at warning, with the reason.
TEST_F(WebSocketsManagerTest, AnUnusableCaFileIsToldOnceAtWarning) {
    fivefold_test::TestServer server;
    const fivefold_test::ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.Path();
    const std::filesystem::path empty = folder / "empty.pem";
    // Opening the stream creates the file and closing it at once leaves it with no content.
    std::ofstream{empty}.close();
    const std::pair<std::string, const char*> cases[] = {
        {(folder / "missing.pem").string(), "does not exist"},
        {empty.string(), "is empty"},
        {folder.string(), "is not a file"},
    };
    UseServer(server);
    for (const auto& [caFile, reason] : cases) {
        SCOPED_TRACE(caFile);
        engine::Settings::Override(WebSocketsManager::CA_FILE_SETTING, caFile);
        _log.Clear();
        // Every attempt fails, but the three together must log the warning once. The next case
        // names another path, so it has to be told again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            WebSocketsManager::ConnectSocket();
            ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() != CONNECTING; }));
            EXPECT_EQ(WebSocketsManager::WebSocketStatus(), CLOSED);
        }
        const std::string told =
            "[WSS] The server cannot be trusted, so the game plays offline: the CA file " + caFile +
            " named by FIVEFOLD_CA_FILE " + reason;
        // The full text is compared, so the line must name the file, the setting it came from and
        // the reason.
        EXPECT_EQ(_log.Count(told), 1u) << ::testing::PrintToString(_log.Texts());
        EXPECT_TRUE(_log.Contains(spdlog::level::warn, told));
    }
    // The server's own CA file is fine: nothing to tell, and the connection opens.
    engine::Settings::Override(WebSocketsManager::CA_FILE_SETTING, server.CaFile().string());
    _log.Clear();
    Open();
    EXPECT_FALSE(_log.AnyContains("cannot be trusted"));
}

TEST_F(WebSocketsManagerTest, ASilentServerIsClosedFourSecondsAfterTheLastSend) {
    devserver::Faults faults;
    faults.neverAnswer = true;
    fivefold_test::TestServer server(faults);
    UseServer(server);
    Open();
    WebSocketsManager::SendRequest(Reload());
    Seconds(3.0);
    ASSERT_TRUE(WebSocketsManager::IsConnected());
    // This send at 3.0 s has to restart the four seconds, which moves the end from 4.0 s to 7.0 s.
    // The checks at 6.9 s and 7.1 s lie on either side of it; without the restart the first would
    // already fail.
    WebSocketsManager::SendRequest(Reload());
    Seconds(3.9); // 6.9 s after the first send, 3.9 s after the second
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    Seconds(0.2);
    EXPECT_FALSE(WebSocketsManager::IsConnected());
    // IsConnected is false as soon as closing begins, but the status reaches CLOSED only when the
    // closing handshake is over, so that is waited for.
    ASSERT_TRUE(FramesUntil([] { return WebSocketsManager::WebSocketStatus() == CLOSED; }));
    // The manager closed the connection in an orderly way, hence 1000 and not the 1006 of a lost
    // one.
    EXPECT_TRUE(_log.Contains("[WSS] WebSocket Closed!\nCode: 1000\nMessage: "))
        << ::testing::PrintToString(_log.Texts());
    EXPECT_TRUE(_messages.empty());
}

TEST_F(WebSocketsManagerTest, AConnectionNobodyUsesIsClosedFourSecondsAfterItOpened) {
    fivefold_test::TestServer server;
    UseServer(server);
    Open();
    // Nothing is sent here, so the time-out must have started with the opening itself. 3.9 s and
    // 4.1 s lie on either side of the limit.
    Seconds(3.9);
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    Seconds(0.2);
    EXPECT_FALSE(WebSocketsManager::IsConnected());
}

TEST_F(WebSocketsManagerTest, AnyAnswerStopsTheTimeOutAndTheConnectionStaysOpen) {
    fivefold_test::TestServer server;
    UseServer(server);
    Open();
    WebSocketsManager::SendRequest(Reload());
    EXPECT_TRUE(WebSocketsManager::IsResponseTimeOutRunning());
    // The answer is an authentication error, and that stops the time-out as well: what counts is
    // that the server spoke.
    ASSERT_TRUE(FramesUntil([this] { return !_messages.empty(); }));
    EXPECT_FALSE(WebSocketsManager::IsResponseTimeOutRunning());
    // Fifteen times the limit without any traffic: once an answer has come, an idle connection is
    // left open.
    Seconds(60);
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    // Dispatched first, logged afterwards.
    EXPECT_EQ(_loggedBeforeDispatch, std::vector<bool>{false});
    EXPECT_TRUE(_log.Contains("[WSS] MessageReceived : " + _messages[0]));
    EXPECT_TRUE(_log.Contains("[WSS] WebSocket is Open"));
}

TEST_F(WebSocketsManagerTest, ANewConnectionLeavesTheOldOneOpenAndItsAnswersStillArrive) {
    devserver::Faults faults;
    faults.answerDelay = std::chrono::milliseconds(300);
    fivefold_test::TestServer server(faults);
    UseServer(server);
    Open();
    WebSocketsManager::SendRequest(Reload()); // answered late, on the first connection
    // Opens a second connection while the first still waits for its answer, which the server holds
    // back for 300 ms.
    Open();
    ASSERT_TRUE(FramesUntil([this] { return !_messages.empty(); }));
    // Nothing was sent on the second connection, so an answer with id 1 can only have come over
    // the first.
    EXPECT_NE(_messages[0].find(R"("request_id":"1")"), std::string::npos) << _messages[0];
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    EXPECT_EQ(_log.Count("[WSS] WebSocket is Open"), 2u);
}

TEST_F(WebSocketsManagerTest, TokensNeverReachTheLog) {
    fivefold_test::TestServer server;
    UseServer(server);
    Open();
    WebSocketsManager::SendRequest(
        WssRequest(E_WssEndPoint::user_register,
                   {{"platform", "Linux"}, {"device_id", "d"}, {"language", "us"}, {"app_version", "1"}})
            .requestMessage);
    ASSERT_TRUE(FramesUntil([this] { return !_messages.empty(); }));
    const auto answer = nlohmann::json::parse(_messages[0]);
    const std::string token = answer["access_token"];
    ASSERT_EQ(token.size(), 64u);
    // The event delivers the message with the real token, while the log gets a copy with *** in
    // its place. The other fields stay readable, as the full line below shows.
    EXPECT_FALSE(_log.AnyContains(token));
    EXPECT_TRUE(
        _log.Contains(R"([WSS] MessageReceived : {"response":"user_register","request_id":"1","user_id":)" +
                      answer["user_id"].dump() + R"(,"access_token":"***"})"));
}

TEST_F(WebSocketsManagerTest, BrokenAnswersAreLoggedAndTheConnectionGoesOn) {
    struct Case {
        const char* name;
        devserver::Faults faults;
        int status;
    };
    devserver::Faults malformed;
    malformed.malformed = true;
    devserver::Faults dropped;
    dropped.dropMidMessage = true;
    devserver::Faults closing;
    closing.closeAfter = 1;
    // An answer cut in half leaves the connection open; the other two faults end it. The case that
    // waits for a message runs first, while _messages is still empty, since SetUp does not clear
    // it.
    for (const Case& c : {Case{"cut in half", malformed, OPEN}, Case{"dropped mid-message", dropped, CLOSED},
                          Case{"closed after one answer", closing, CLOSED}}) {
        SCOPED_TRACE(c.name);
        // Called by hand for each case, in addition to the calls the test framework makes, so that
        // each one gets a new manager and request ids from 1.
        SetUp();
        fivefold_test::TestServer server(c.faults);
        UseServer(server);
        Open();
        WebSocketsManager::SendRequest(Reload());
        ASSERT_TRUE(FramesUntil([&] {
            // The status is OPEN before the answer arrives, so that case waits for a message too.
            // A dropped connection may deliver none, so CLOSED is enough there.
            return WebSocketsManager::WebSocketStatus() == c.status &&
                   (c.status == CLOSED || !_messages.empty());
        })) << ::testing::PrintToString(_log.Texts());
        if (c.status == CLOSED) {
            EXPECT_TRUE(_log.AnyContains("[WSS] WebSocket Closed!\nCode: "))
                << ::testing::PrintToString(_log.Texts());
        }
        TearDown();
    }
}

TEST_F(WebSocketsManagerTest, AnInternetRequiredSendGivesUpAfterTwoSeconds) {
    devserver::Faults faults;
    faults.neverAnswer = true;
    fivefold_test::TestServer silent(faults);
    UseServer(silent);
    Open();
    int timeOuts = 0;
    WebSocketsManager::SendInternetRequiredRequest(Reload(), [&] { ++timeOuts; });
    Seconds(1.9);
    EXPECT_EQ(timeOuts, 0);
    EXPECT_TRUE(WebSocketsManager::IsConnected());
    // From 1.9 s to 2.1 s, across the limit: the action has run once and the connection is closed,
    // well before the ordinary four seconds.
    Seconds(0.2);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FALSE(WebSocketsManager::IsConnected());
    // Goes past the four-second time-out as well, which must not run the action a second time.
    Seconds(5);
    EXPECT_EQ(timeOuts, 1);

    // An answer in time stops it: the action never runs.
    fivefold_test::TestServer prompt;
    UseServer(prompt);
    Open();
    WebSocketsManager::SendInternetRequiredRequest(Reload(), [&] { ++timeOuts; });
    ASSERT_TRUE(FramesUntil([this] { return !_messages.empty(); }));
    // The count still stands at 1 from the first half, so an action run in spite of the answer
    // would make it 2.
    Seconds(5);
    EXPECT_EQ(timeOuts, 1);
    EXPECT_TRUE(WebSocketsManager::IsConnected());
}

} // namespace

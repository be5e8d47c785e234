/*
 * Drives WebSocketClient over real TLS connections to development servers, and over bare sockets
 * where a peer must refuse or stay silent. A typical test attaches a Recorder, connects, pumps
 * until the event or message it waits for is recorded, then compares event order, close code and
 * state. Callbacks wait in the main-thread queue until a test pumps it, so nothing is recorded in
 * between. That queue, the settings and the request id counter are shared by the whole process,
 * which is why the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/objects.h>
#include <openssl/ssl.h>

#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "net/WssRequest.h"
#include "platform/io/LogCapture.h"
#include "platform/io/MainThread.h"
#include "platform/io/Settings.h"
#include "platform/net/WebSocketClient.h"
#include "support/ServerHarness.h"

using namespace fivefold_test;
using engine::WebSocketClient;
using engine::WebSocketState;
using Tessory::Networking::WssRequest;

namespace {

class WebSocketClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Callbacks still queued by an earlier test would otherwise run in this test's first pump.
        engine::MainThread::Clear();
        engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, TEST_SECRET);
        // Tests compare request ids with literals such as "1" and "2", so counting has to start
        // afresh each time.
        Tessory::Networking::RequestAutoId::Reset();
    }
    void TearDown() override {
        engine::Settings::Reset();
        engine::MainThread::Clear();
    }

    // Connects and waits for the open callback.
    static void Open(WebSocketClient& p_client, Recorder& p_recorder) {
        // Attached before Connect, so that not even the earliest callback is missed.
        p_recorder.Attach(p_client);
        p_client.Connect();
        EXPECT_EQ(p_client.State(), WebSocketState::Connecting);
        // Waiting for closed as well ends the wait as soon as a connection fails, and the next
        // check then prints the recorded errors. A failed ASSERT returns from this helper, not
        // from the test that called it.
        ASSERT_TRUE(PumpUntil([&] { return p_recorder.Has("open") || p_recorder.Has("closed"); }));
        ASSERT_EQ(p_recorder.events, std::vector<std::string>{"open"})
            << ::testing::PrintToString(p_recorder.errors);
        ASSERT_EQ(p_client.State(), WebSocketState::Open);
    }

    // Sends one text and waits for the next message.
    static nlohmann::json Exchange(WebSocketClient& p_client, Recorder& p_recorder,
                                   const std::string& p_text) {
        // Counted before sending: with three messages already recorded, the answer is the one at
        // index 3, even if more arrive in the same pump.
        const std::size_t before = p_recorder.messages.size();
        p_client.Send(p_text);
        EXPECT_TRUE(
            PumpUntil([&] { return p_recorder.messages.size() > before || p_recorder.Has("closed"); }));
        // No answer came, because the connection closed or the wait ran out. The caller gets a
        // null JSON value, which matches none of the expected fields.
        if (p_recorder.messages.size() <= before) {
            return {};
        }
        // The false turns parse exceptions off: text that is not JSON gives a discarded value, for
        // which is_object() is false, instead of an exception out of the test.
        return nlohmann::json::parse(p_recorder.messages[before], nullptr, false);
    }

    // Connects a client that is expected to fail; returns its one error text.
    static std::string FailingConnect(const std::string& p_uri, engine::WebSocketOptions p_options = {}) {
        Recorder recorder;
        WebSocketClient client(p_uri, std::move(p_options));
        recorder.Attach(client);
        client.Connect();
        EXPECT_TRUE(PumpUntil([&] { return recorder.Has("closed"); }));
        // A failed connection reports exactly two events, the error before the close. 1006 is the
        // WebSocket code for a connection that ended without a close frame.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "closed"}));
        EXPECT_EQ(recorder.closeCode, 1006);
        EXPECT_EQ(client.State(), WebSocketState::Closed);
        // With no error recorded this is an empty string, so the caller's search for a text fails
        // as an ordinary check and front() is not called on an empty vector.
        return recorder.errors.empty() ? std::string() : recorder.errors.front();
    }
};

} // namespace

// One account goes through registration, authentication and two reloads on a single connection.
// The steps build on each other: authentication needs the id and token that registration returned,
// and the reload is answered for the user who authenticated.
TEST_F(WebSocketClientTest, RegistersAuthenticatesAndReloadsAgainstTheDevelopmentServer) {
    TestServer server;
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);

    // Takes request id 1, the first after the reset in SetUp; the ids expected further down count
    // on from it.
    const WssRequest registration(
        E_WssEndPoint::user_register,
        {{"platform", "Linux 6.1"}, {"device_id", "device-1"}, {"language", "en"}, {"app_version", "0.1.0"}});
    const auto registered = Exchange(client, recorder, registration.requestMessage);
    ASSERT_TRUE(registered.is_object()) << recorder.messages.back();
    EXPECT_EQ(registered["response"], "user_register");
    EXPECT_EQ(registered["request_id"], "1");
    ASSERT_TRUE(registered["user_id"].is_number_integer());
    const std::string token = registered["access_token"].get<std::string>();
    EXPECT_EQ(token.size(), 64u);

    const WssRequest auth(
        E_WssEndPoint::user_auth,
        {{"user_id", registered["user_id"].get<int>()}, {"access_token", token}, {"app_version", "0.1.0"}});
    // This answer is compared as raw text, key order included, so it is picked out of the recorder
    // by index and the parsed result of Exchange is left unused.
    const std::size_t before = recorder.messages.size();
    Exchange(client, recorder, auth.requestMessage);
    ASSERT_GT(recorder.messages.size(), before);
    // The id -1 shows that authentication takes no number from the counter: the reload after it
    // gets 2, not 3.
    EXPECT_EQ(recorder.messages[before], R"({"response":"user_auth","request_id":"-1"})");

    const WssRequest reload(E_WssEndPoint::user_reload);
    const auto reloaded = Exchange(client, recorder, reload.requestMessage);
    EXPECT_EQ(reloaded["response"], "user_reload");
    EXPECT_EQ(reloaded["request_id"], "2");
    EXPECT_EQ(reloaded["user_id"], registered["user_id"]);
    EXPECT_EQ(reloaded["device_id"], "device-1");
    // The token was handed out at registration; a reload must not send it again.
    EXPECT_FALSE(reloaded.contains("access_token"));

    // The same bytes again, as the offline queue resends them.
    const auto again = Exchange(client, recorder, reload.requestMessage);
    // Resending the stored message keeps id 2, where a new WssRequest would have taken the next
    // id. The server recognises the id and answers without the user's data.
    EXPECT_EQ(again, nlohmann::json::parse(R"({"response":"already_processed","request_id":"2"})"));

    // Close only begins the closing handshake. The state stays Closing until the closed callback
    // has been pumped, and 1000 is the code for a normal closure.
    client.Close();
    EXPECT_EQ(client.State(), WebSocketState::Closing);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("closed"); }));
    EXPECT_EQ(recorder.closeCode, 1000);
    EXPECT_EQ(client.State(), WebSocketState::Closed);
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    // Read last, when every request that carried or returned the token has been handled and could
    // have left it in a line.
    for (const auto& line : server.Log()) {
        EXPECT_EQ(line.find(token), std::string::npos) << "token in the server log: " << line;
    }
}

// The URI holds a name here instead of an address. TLS sends server name indication for names
// only, and the certificate has to cover localhost as well.
TEST_F(WebSocketClientTest, HostNameWithServerNameIndication) {
    TestServer server;
    Recorder recorder;
    WebSocketClient client(server.Uri("localhost"), server.TrustingOptions());
    Open(client, recorder);
    const auto answer = Exchange(client, recorder, "hello");
    // No request id can be read from "hello", so the error comes back with id 0. Any answer at all
    // proves that the connection works in both directions.
    EXPECT_EQ(answer,
              nlohmann::json::parse(R"({"response":"error","request_id":"0","error":"invalid_value"})"));
}

TEST_F(WebSocketClientTest, MessagesLeaveAndArriveInOrder) {
    TestServer server;
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);
    // Unauthenticated reloads: each answer names the id of its request.
    constexpr int COUNT = 200;
    // Sent back to back without waiting for answers, so that many messages are under way at once.
    // The requests take ids 1 to 200 in the order they are built.
    for (int i = 0; i < COUNT; ++i) {
        client.Send(WssRequest(E_WssEndPoint::user_reload).requestMessage);
    }
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() >= COUNT || recorder.Has("closed"); }));
    ASSERT_EQ(recorder.messages.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        const auto answer = nlohmann::json::parse(recorder.messages[i]);
        // Message 0 must answer id 1 and message 199 id 200. Two messages swapped on the way out
        // or on the way back would break the match at their index.
        EXPECT_EQ(answer["request_id"], std::to_string(i + 1));
        EXPECT_EQ(answer["error"], "authentication_failure");
    }
}

TEST_F(WebSocketClientTest, UntrustedCertificateIsRefused) {
    TestServer server;
    // A second server supplies a CA file that loads without trouble but does not vouch for the
    // first server's certificate.
    TestServer other;
    engine::LogCapture log;
    // The system store alone does not know the development certificate.
    EXPECT_NE(FailingConnect(server.Uri()).find("certificate verify failed"), std::string::npos);
    // The log line carries the exact reason for the refusal, which the error text checked above
    // gives only in general terms.
    EXPECT_TRUE(
        log.AnyContains("WebSocketClient::OnTlsHandshake(): the certificate of 127.0.0.1 was refused: "
                        "self-signed certificate"));
    // Trusting another server's certificate does not help either.
    engine::WebSocketOptions options;
    options.caFile = other.CaFile().string();
    const std::string error = FailingConnect(server.Uri(), options);
    EXPECT_NE(error.find("certificate verify failed"), std::string::npos) << error;
    EXPECT_NE(error.find("TLS handshake"), std::string::npos) << error;
    // The server may not have logged the broken handshake yet, so an empty log passes. If it holds
    // lines, the last one must be about that handshake.
    EXPECT_TRUE(server.Log().empty() ||
                server.Log().back().find("TLS handshake failed") != std::string::npos);
}

TEST_F(WebSocketClientTest, CertificateForAnotherHostIsRefused) {
    // The certificate names example.invalid while the client dials 127.0.0.1. The client trusts
    // this server's CA file, so the chain is accepted and only the host name check can refuse.
    TestServer server(devserver::Faults{}, {"example.invalid"});
    engine::LogCapture log;
    const std::string error = FailingConnect(server.Uri(), server.TrustingOptions());
    EXPECT_NE(error.find("hostname mismatch"), std::string::npos) << error;
    // A refusal is an attack or a misconfiguration: a warning with its reason, whatever the
    // level the game's own error line gets.
    EXPECT_TRUE(log.Contains(spdlog::level::warn,
                             "WebSocketClient::OnTlsHandshake(): the certificate of 127.0.0.1 was refused: "
                             "hostname mismatch"));
}

TEST_F(WebSocketClientTest, UnreadableCaFileIsAnError) {
    TestServer server;
    engine::WebSocketOptions options;
    // The server is running, so the TCP connection succeeds and the client gets as far as setting
    // up TLS, which is where the missing file shows.
    options.caFile = (server.DataDir() / "missing.pem").string();
    const std::string error = FailingConnect(server.Uri(), options);
    EXPECT_NE(error.find("cannot load the CA file"), std::string::npos) << error;
}

// TLS is set up only once a server answers: an unreadable CA file is not what a refused
// connection reports.
TEST_F(WebSocketClientTest, ConnectionRefused) {
    std::string uri;
    std::string missingCa;
    {
        // The server lives just long enough to supply a URI with a real port. It is stopped before
        // the client connects, so that nothing listens there any more.
        TestServer server;
        uri = server.Uri();
        missingCa = (server.DataDir() / "missing.pem").string();
        server.Stop();
    }
    for (const std::string& caFile : {std::string(), missingCa}) {
        SCOPED_TRACE(caFile);
        engine::WebSocketOptions options;
        options.caFile = caFile;
        const std::string error = FailingConnect(uri, options);
        EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
    }
}

// A game that reaches no server starts no more of the TLS library than its base: its
// configuration, error strings and algorithms wait for the first TLS context.
TEST_F(WebSocketClientTest, ARefusedConnectionLeavesTheTlsLibraryUnloaded) {
    // OBJ_NAME_get only looks in OpenSSL's table of names and does not fill it, so the probe can
    // ask without loading the algorithms itself.
    const auto algorithmsLoaded = [] {
        return OBJ_NAME_get("AES-256-CBC", OBJ_NAME_TYPE_CIPHER_METH) != nullptr;
    };
    if (algorithmsLoaded()) {
        GTEST_SKIP() << "an earlier test of this process set up TLS; ctest runs each test alone";
    }
    // A port the kernel chose, closed again: nothing listens there.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 from the zeroed address, which asks the kernel for any free port.
    // getsockname then reads back the one it chose.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(listener);

    const std::string error =
        FailingConnect("wss://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    EXPECT_NE(error.find("Connection refused"), std::string::npos) << error;
    // A failed lookup means something only because the same lookup succeeds below, once the
    // library has been initialised.
    EXPECT_FALSE(algorithmsLoaded());
    // What the network thread used to start with: the probe sees it.
    ASSERT_EQ(OPENSSL_init_ssl(0, nullptr), 1);
    EXPECT_TRUE(algorithmsLoaded());
}

// Each text breaks the URI in its own way: no scheme or a wrong one, no host, port 0, port 65536
// just above the limit, a letter in the port, an unclosed IPv6 bracket, or a user name before the
// host. No server is needed, yet the failure still arrives as error and then closed.
TEST_F(WebSocketClientTest, InvalidUrisFailWithoutConnecting) {
    for (const char* uri :
         {"", "ws://127.0.0.1:8443/", "https://127.0.0.1/", "wss://", "wss://:8443/", "wss://127.0.0.1:0/",
          "wss://127.0.0.1:65536/", "wss://127.0.0.1:84a3/", "wss://[::1", "wss://user@127.0.0.1/"}) {
        const std::string error = FailingConnect(uri);
        EXPECT_NE(error.find("invalid WebSocket URI"), std::string::npos) << uri << ": " << error;
    }
}

TEST_F(WebSocketClientTest, ServerClosingMidStream) {
    devserver::Faults faults;
    // The server answers one message and then closes the connection itself.
    faults.closeAfter = 1;
    TestServer server(faults);
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);
    client.Send("first");
    // Goes out before the first answer has been pumped. It gets no answer of its own, which is why
    // exactly one message event is expected.
    client.Send("second");
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("closed"); }));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "message", "closed"}));
    // 1001 means going away. Code and reason come from the server's close frame, so this is an
    // orderly end without an error event, unlike the 1006 of a lost connection.
    EXPECT_EQ(recorder.closeCode, 1001);
    EXPECT_EQ(recorder.closeReason, "closing on purpose");
    EXPECT_EQ(client.State(), WebSocketState::Closed);

    // Nothing goes out over a closed connection, and the failure is reported.
    client.Send("third");
    // Send reports its failure through the error callback, so the error is waited for like any
    // other event.
    ASSERT_TRUE(PumpUntil([&] { return recorder.errors.size() == 1; }));
    EXPECT_NE(recorder.errors[0].find("not open"), std::string::npos);
}

TEST_F(WebSocketClientTest, ConnectionDroppedMidMessage) {
    devserver::Faults faults;
    faults.dropMidMessage = true;
    TestServer server(faults);
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);
    client.Send("anything");
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("closed"); }));
    // The half-received message is not delivered. The loss is reported as an error first and the
    // close after it, with 1006 because no close frame arrived.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "error", "closed"}));
    EXPECT_NE(recorder.errors[0].find("connection lost"), std::string::npos) << recorder.errors[0];
    EXPECT_EQ(recorder.closeCode, 1006);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(WebSocketClientTest, MalformedTextIsDeliveredAsIs) {
    devserver::Faults faults;
    faults.malformed = true;
    TestServer server(faults);
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);
    client.Send("not json");
    ASSERT_TRUE(PumpUntil([&] { return !recorder.messages.empty() || recorder.Has("closed"); }));
    const std::string whole = R"({"response":"error","request_id":"0","error":"invalid_value"})";
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The whole answer has 61 characters, so the first 30 are expected, ending in "request_i. The
    // client hands text on without parsing it, and broken JSON does not cost the connection.
    EXPECT_EQ(recorder.messages[0], whole.substr(0, whole.size() / 2));
    EXPECT_EQ(client.State(), WebSocketState::Open);
}

TEST_F(WebSocketClientTest, SendBeforeOpenIsAnErrorAndSendsNothing) {
    TestServer server;
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    recorder.Attach(client);
    client.Send("too early");
    client.Connect();
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("open"); }));
    // The early text is refused at once and does not stop the client from connecting afterwards.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error", "open"}));
    // The first answer is for the text sent after opening.
    const auto answer = Exchange(client, recorder, WssRequest(E_WssEndPoint::user_reload).requestMessage);
    // Had the early text been kept and sent on opening, its answer would have come first, with id
    // 0, and there would be two messages.
    EXPECT_EQ(answer["request_id"], "1");
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(WebSocketClientTest, CloseWhileConnectingAbandonsQuietly) {
    TestServer server;
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    recorder.Attach(client);
    client.Connect();
    // Nothing has been pumped since Connect, so no open event can have been recorded. Giving up is
    // the caller's own choice, so closed must come alone, without an error.
    client.Close();
    EXPECT_EQ(client.State(), WebSocketState::Closing);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("closed"); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"closed"});
    EXPECT_EQ(client.State(), WebSocketState::Closed);
    // A client connects once.
    client.Connect();
    // Runs whatever the second Connect may have queued, so that a change of state it caused would
    // show in the check below.
    engine::MainThread::Drain();
    EXPECT_EQ(client.State(), WebSocketState::Closed);
}

TEST_F(WebSocketClientTest, NoCallbackAfterTheClientIsGone) {
    TestServer server;
    Recorder recorder;
    {
        // The inner scope destroys the client while the recorder lives on to notice a stray
        // callback.
        auto client = std::make_unique<WebSocketClient>(server.Uri(), server.TrustingOptions());
        Open(*client, recorder);
        client->Send("answered after the client is gone");
        // Wait, without draining, until the answer waits in the main-thread queue.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // PumpUntil would run the callback, so this loop only polls the queue's length, for at
        // most 20 seconds.
        while (engine::MainThread::PendingCount() == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Without this check the test could pass with an empty queue and prove nothing.
        ASSERT_GT(engine::MainThread::PendingCount(), 0u);
    }
    const auto seen = recorder.events.size();
    // The queued callback now runs with its client already destroyed. It must do nothing, so the
    // number of events stays as it was.
    engine::MainThread::Drain();
    EXPECT_EQ(recorder.events.size(), seen);
}

TEST_F(WebSocketClientTest, TwoClientsKeepTheirOwnConnections) {
    TestServer server;
    Recorder first;
    Recorder second;
    WebSocketClient a(server.Uri(), server.TrustingOptions());
    WebSocketClient b(server.Uri(), server.TrustingOptions());
    Open(a, first);
    Open(b, second);
    a.Close();
    ASSERT_TRUE(PumpUntil([&] { return first.Has("closed"); }));
    // The second connection is untouched by the first one's close.
    EXPECT_EQ(b.State(), WebSocketState::Open);
    // The text is no valid request, but an error answer is enough to show that traffic still flows
    // both ways on the second connection.
    const auto answer = Exchange(b, second, "still here");
    EXPECT_EQ(answer["response"], "error");
    EXPECT_FALSE(second.Has("closed"));
}

TEST_F(WebSocketClientTest, FloodOfTenThousandAnswersArrivesWhole) {
    devserver::Faults faults;
    faults.flood = 10000;
    TestServer server(faults);
    Recorder recorder;
    WebSocketClient client(server.Uri(), server.TrustingOptions());
    Open(client, recorder);
    // A single request makes the server send ten thousand answers.
    client.Send(WssRequest(E_WssEndPoint::user_reload).requestMessage);
    ASSERT_TRUE(PumpUntil([&] { return recorder.messages.size() >= 10000 || recorder.Has("closed"); }));
    EXPECT_EQ(recorder.messages.size(), 10000u);
    // The answers are copies of one text, so the last one differing from the first would mean that
    // it was damaged or mixed up on the way.
    EXPECT_EQ(recorder.messages.front(), recorder.messages.back());
    EXPECT_FALSE(recorder.Has("closed"));
}

TEST_F(WebSocketClientTest, LateAndMissingAnswers) {
    devserver::Faults late;
    late.answerDelay = std::chrono::milliseconds(1500);
    devserver::Faults silent;
    silent.neverAnswer = true;
    TestServer promptServer;
    TestServer lateServer(late);
    TestServer silentServer(silent);
    std::vector<std::string> arrivals;
    Recorder promptRecorder;
    Recorder lateRecorder;
    Recorder silentRecorder;
    WebSocketClient promptClient(promptServer.Uri(), promptServer.TrustingOptions());
    WebSocketClient lateClient(lateServer.Uri(), lateServer.TrustingOptions());
    WebSocketClient silentClient(silentServer.Uri(), silentServer.TrustingOptions());
    Open(promptClient, promptRecorder);
    Open(lateClient, lateRecorder);
    Open(silentClient, silentRecorder);
    // Replaces the recorder's own handler, so that both clients note their arrivals in one shared
    // list and the order between them can be compared. The late handler still fills its recorder,
    // because the wait below counts those messages.
    lateClient.SetOnMessage([&](const std::string& p_text) {
        arrivals.push_back("late");
        lateRecorder.messages.push_back(p_text);
    });
    promptClient.SetOnMessage([&](const std::string&) { arrivals.push_back("prompt"); });

    // Sent before the prompt request on purpose: with a delay of 1500 ms, these answers must still
    // arrive after the prompt one.
    lateClient.Send(WssRequest(E_WssEndPoint::user_reload).requestMessage);
    lateClient.Send(WssRequest(E_WssEndPoint::user_reload).requestMessage);
    silentClient.Send("hello?");
    promptClient.Send("hello?");
    ASSERT_TRUE(PumpUntil([&] { return lateRecorder.messages.size() == 2; }));
    // The delayed answers come after the prompt one, in the order of their requests.
    EXPECT_EQ(arrivals, (std::vector<std::string>{"prompt", "late", "late"}));
    EXPECT_EQ(nlohmann::json::parse(lateRecorder.messages[0])["request_id"], "1");
    EXPECT_EQ(nlohmann::json::parse(lateRecorder.messages[1])["request_id"], "2");
    // By then the silent server has still said nothing, and keeps the connection open.
    EXPECT_TRUE(silentRecorder.messages.empty());
    EXPECT_EQ(silentClient.State(), WebSocketState::Open);
}

TEST_F(WebSocketClientTest, TlsHandshakeTimesOutOnAServerThatSaysNothing) {
    // A listener that accepts and never speaks.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes TCP connections to a listening socket even if accept is never called.
    // The client therefore connects and then waits for a TLS reply that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    engine::WebSocketOptions options;
    options.handshakeTimeout = std::chrono::milliseconds(300);
    const std::string error =
        FailingConnect("wss://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", options);
    EXPECT_NE(error.find("TLS handshake"), std::string::npos) << error;
    // Both parts are checked, the step that failed and the reason, so that a time-out while
    // connecting would not pass for this one.
    EXPECT_NE(error.find("timeout"), std::string::npos) << error;
    ::close(listener);
}

TEST_F(WebSocketClientTest, CaFileUnderTheHomeFolder) {
    TestServer server;
    ScratchFolder home;
    // The copy lies in the folder that is about to become HOME, so "~/dev-ca.pem" leads to it only
    // if the client expands the tilde.
    std::filesystem::copy_file(server.CaFile(), home.Path() / "dev-ca.pem");
    const char* previous = std::getenv("HOME");
    // The text getenv points to may change with setenv, so it is copied first.
    const std::string saved = previous ? previous : "";
    ::setenv("HOME", home.Path().c_str(), 1);
    Recorder recorder;
    engine::WebSocketOptions options;
    options.caFile = "~/dev-ca.pem";
    WebSocketClient client(server.Uri(), options);
    recorder.Attach(client);
    client.Connect();
    // HOME is put back before the checks, since a failed ASSERT would leave the test early and
    // pass the scratch folder on to later ones. A variable that was not set is removed again, not
    // left empty.
    if (previous) {
        ::setenv("HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("open") || recorder.Has("closed"); }));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"open"}) << ::testing::PrintToString(recorder.errors);
}

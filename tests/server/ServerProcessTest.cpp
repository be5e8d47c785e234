/*
 * Runs the server binary as a child process and judges it by what shows from outside: exit codes,
 * printed output, HTTP statuses and WebSocket close codes. Launches expected to fail run to their
 * end, while live servers work in a scratch folder whose ca.pem the clients load to verify the
 * connection. Each live server is stopped with SIGTERM and waited for. The signing secret has to
 * match on both sides: the server gets it from its environment or settings file, the test process
 * from the fixture.
 */
#include <signal.h>

#include <fstream>

#include "ServerTestSupport.h"
#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

using namespace server_test;

namespace {

using namespace std::chrono_literals;

// In NAME=value form, as a child's environment entry; launches that read the secret from a
// settings file do without it.
const std::string SECRET_SETTING = std::string("FIVEFOLD_SIGNING_SECRET=") + SECRET;

TEST(ServerProcessTest, HelpAndBadOptions) {
    const auto help = fivefold_test::RunToEnd({FIVEFOLD_DEVSERVER_BINARY, "--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--store",
                               "--cert",
                               "--key",
                               "--max-message",
                               "--tls-timeout-ms",
                               "--ws-timeout-ms",
                               "--idle-timeout-s",
                               "--max-connections",
                               "--max-per-address",
                               "--rate",
                               "--max-waiting",
                               "--keep-answered-days",
                               "--counters-s",
                               "--drain-timeout-s",
                               "--drain-notice-s",
                               "/health",
                               "SIGUSR1",
                               "SIGTERM",
                               "--allow-origin",
                               "--web-root",
                               "FIVEFOLD_ALLOWED_ORIGINS",
                               "FIVEFOLD_WEB_ROOT"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    // Each row is one whole argument list, so a row may hold an option with its value or a lone
    // flag. The two origin rows differ: one names a host without a scheme, the other is a
    // separator with no origin around it.
    const std::vector<std::string> bad[] = {{"--store", "mysql://db"},
                                            {"--rate", "fast"},
                                            {"--unknown"},
                                            {"--cert", "/x"},
                                            {"--allow-origin", "game.example.org"},
                                            {"--allow-origin", ","},
                                            {"--web-root", "/nonexistent/web"}};
    for (const auto& arguments : bad) {
        fivefold_test::Launch launch;
        launch.arguments = {FIVEFOLD_DEVSERVER_BINARY};
        launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
        // With a valid secret supplied, a missing one cannot be the reason for exit code 1.
        launch.environment = {SECRET_SETTING};
        const auto outcome = fivefold_test::RunToEnd(launch);
        EXPECT_EQ(outcome.code, 1) << arguments.front();
        EXPECT_NE(outcome.output.find("fivefold-devserver: "), std::string::npos) << outcome.output;
    }
}

class ServerProcessSignals : public SignedTest {};

// Returns the HTTP status of an upgrade request carrying the given Origin, or 0 when no answer
// came. Client::Open() would not do here: it sets no Origin and throws on a refusal, hiding the
// 403. The temporary Client closes its connection at the end of the statement, so each call starts
// afresh.
int UpgradeFrom(std::uint16_t p_port, const std::string& p_ca, const std::string& p_origin) {
    http::request<http::empty_body> request(http::verb::get, "/", 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(p_port));
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::sec_websocket_version, "13");
    request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    request.set(http::field::origin, p_origin);
    const auto answer = Client(p_port, p_ca).Fetch(request);
    return answer ? static_cast<int>(answer->result_int()) : 0;
}

// The browser settings from the settings file, where a relative web root is the file's
// neighbour; the command line wins over the file, and a file that says nonsense stops the start.
TEST_F(ServerProcessSignals, BrowserSettingsFromTheFileAndTheCommandLine) {
    ScratchFolder data;
    // The site folder sits beside server.json, not in the data folder itself: "site" has to
    // resolve to etc/site, and a server that resolved it against the data folder would find
    // nothing there.
    std::filesystem::create_directories(data / "etc" / "site");
    std::ofstream(data / "etc" / "site" / "index.html") << "<p>the page";
    const auto config = data / "etc" / "server.json";
    // The temporary stream is closed at the end of the statement, so the settings are fully
    // written before a server starts.
    std::ofstream(config) << Json{
        {"FIVEFOLD_SIGNING_SECRET", SECRET},
        {"FIVEFOLD_ALLOWED_ORIGINS", "https://a.example, https://b.example"},
        {"FIVEFOLD_WEB_ROOT",
         "site"}}.dump();
    const std::string ca = (data.Path() / "ca.pem").string();
    {
        fivefold_test::ServerProgram server(FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
                                            {"--config", config.string()});
        EXPECT_EQ(Client(server.Port(), ca).Get("/"), (std::pair<int, std::string>{200, "<p>the page"}));
        // The second entry of the list, written after a comma and a space, so this also covers the
        // splitting and trimming.
        EXPECT_EQ(UpgradeFrom(server.Port(), ca, "https://b.example"), 101);
        EXPECT_EQ(UpgradeFrom(server.Port(), ca, "https://c.example"), 403);
        EXPECT_TRUE(server.AwaitOutput("refused a WebSocket upgrade from origin https://c.example"));
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    {
        fivefold_test::ServerProgram server(
            FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
            {"--config", config.string(), "--allow-origin", "https://c.example"});
        EXPECT_EQ(UpgradeFrom(server.Port(), ca, "https://c.example"), 101);
        // The file still lists this origin; the 403 shows that the command line replaces the
        // file's list and does not add to it.
        EXPECT_EQ(UpgradeFrom(server.Port(), ca, "https://b.example"), 403);
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
    for (const Json& bad : {Json{{"FIVEFOLD_ALLOWED_ORIGINS", "a.example"}},
                            Json{{"FIVEFOLD_ALLOWED_ORIGINS", 7}}, Json{{"FIVEFOLD_WEB_ROOT", ""}}}) {
        Json settings = bad;
        // Keeps the secret valid, so the one bad setting is what stops the start; the message must
        // then name the settings file.
        settings["FIVEFOLD_SIGNING_SECRET"] = SECRET;
        std::ofstream(config) << settings.dump();
        const auto outcome = fivefold_test::RunToEnd({FIVEFOLD_DEVSERVER_BINARY, "--port", "0", "--data-dir",
                                                      data.Path().string(), "--config", config.string()});
        EXPECT_EQ(outcome.code, 1) << settings.dump();
        EXPECT_NE(outcome.output.find("in " + config.string()), std::string::npos) << outcome.output;
    }
}

TEST_F(ServerProcessSignals, CountersOnSigusr1AndADrainOnSigterm) {
    ScratchFolder data;
    fivefold_test::ServerProgram server(FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
                                        {"--counters-s", "0"}, {SECRET_SETTING});
    Client client(server.Port(), (data.Path() / "ca.pem").string());
    // Ask() returns only once the answer has arrived, so the registration is complete before
    // SIGUSR1 asks for the counters. This is the sole connection, hence the exact ones expected
    // below.
    EXPECT_EQ(client.Open().Ask(Register())["response"], "user_register");
    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.AwaitOutput("counters: connections open 1, accepted 1"));
    // The trailing comma keeps a count such as 10 from matching.
    EXPECT_TRUE(server.AwaitOutput("answers user_register 1,"));

    server.Signal(SIGTERM);
    // Receive() also returns nothing on a time-out, so the close code is what proves that the
    // server ended the connection. The read has to come first, as it is what takes in the close
    // frame.
    EXPECT_FALSE(client.Receive());
    EXPECT_EQ(client.CloseCode(), 1001);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(server.Output().find("[DevServer] drained"), std::string::npos) << server.Output();
}

// With a notice, SIGTERM first takes the server out of a load balancer's rotation: /health
// turns 503 while players old and new are still served; only then are they closed.
TEST_F(ServerProcessSignals, ADrainNoticeServesOnWhileHealthSaysDraining) {
    ScratchFolder data;
    // 600 seconds far outlasts the client's 8-second waits, so the notice does not run out by
    // itself and the later close comes from the second SIGTERM.
    fivefold_test::ServerProgram server(FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
                                        {"--counters-s", "0", "--drain-notice-s", "600"}, {SECRET_SETTING});
    const auto port = server.Port();
    const std::string ca = (data.Path() / "ca.pem").string();

    Client before(port, ca);
    EXPECT_EQ(before.Open().Ask(Register("before"))["response"], "user_register");
    EXPECT_EQ(Client(port, ca).Get("/health"), (std::pair<int, std::string>{200, "ok\n"}));

    server.Signal(SIGTERM);
    // Signals are handled asynchronously: without this wait, the health check could still see the
    // 200 from before the drain.
    ASSERT_TRUE(server.AwaitOutput("leaving the rotation"));
    EXPECT_EQ(Client(port, ca).Get("/health"), (std::pair<int, std::string>{503, "draining\n"}));
    EXPECT_EQ(before.Ask(Register("before again"))["response"], "user_register");
    Client during(port, ca);
    EXPECT_EQ(during.Open().Ask(Register("during"))["response"], "user_register");

    // The second SIGTERM ends the notice: both are closed as going away.
    server.Signal(SIGTERM);
    // A Client handles network events only inside its own calls, so the second one sees its close
    // frame when its turn comes.
    for (Client* client : {&before, &during}) {
        EXPECT_FALSE(client->Receive());
        EXPECT_EQ(client->CloseCode(), 1001);
    }
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(server.Output().find("[DevServer] drained"), std::string::npos) << server.Output();
}

} // namespace

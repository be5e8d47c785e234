#include <signal.h>

#include "ServerTestSupport.h"
#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

using namespace server_test;

namespace {

using namespace std::chrono_literals;

const std::string SECRET_SETTING = std::string("FIVEFOLD_SIGNING_SECRET=") + SECRET;

TEST(ServerProcessTest, HelpAndBadOptions) {
    const auto help = fivefold_test::RunToEnd({FIVEFOLD_DEVSERVER_BINARY, "--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option :
         {"--store", "--cert", "--key", "--max-message", "--tls-timeout-ms", "--ws-timeout-ms",
          "--idle-timeout-s", "--max-connections", "--max-per-address", "--rate", "--max-waiting",
          "--keep-answered-days", "--counters-s", "--drain-timeout-s", "--drain-notice-s", "/health",
          "SIGUSR1", "SIGTERM"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    const std::vector<std::string> bad[] = {
        {"--store", "mysql://db"}, {"--rate", "fast"}, {"--unknown"}, {"--cert", "/x"}};
    for (const auto& arguments : bad) {
        fivefold_test::Launch launch;
        launch.arguments = {FIVEFOLD_DEVSERVER_BINARY};
        launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
        launch.environment = {SECRET_SETTING};
        const auto outcome = fivefold_test::RunToEnd(launch);
        EXPECT_EQ(outcome.code, 1) << arguments.front();
        EXPECT_NE(outcome.output.find("fivefold-devserver: "), std::string::npos) << outcome.output;
    }
}

class ServerProcessSignals : public SignedTest {};

TEST_F(ServerProcessSignals, CountersOnSigusr1AndADrainOnSigterm) {
    ScratchFolder data;
    fivefold_test::ServerProgram server(FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
                                        {"--counters-s", "0"}, {SECRET_SETTING});
    Client client(server.Port(), (data.Path() / "ca.pem").string());
    EXPECT_EQ(client.Open().Ask(Register())["response"], "user_register");
    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.AwaitOutput("counters: connections open 1, accepted 1"));
    EXPECT_TRUE(server.AwaitOutput("answers user_register 1,"));

    server.Signal(SIGTERM);
    EXPECT_FALSE(client.Receive());
    EXPECT_EQ(client.CloseCode(), 1001);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(server.Output().find("[DevServer] drained"), std::string::npos) << server.Output();
}

// With a notice, SIGTERM first takes the server out of a load balancer's rotation: /health
// turns 503 while players old and new are still served; only then are they closed.
TEST_F(ServerProcessSignals, ADrainNoticeServesOnWhileHealthSaysDraining) {
    ScratchFolder data;
    fivefold_test::ServerProgram server(FIVEFOLD_DEVSERVER_BINARY, data.Path(), data / "server.log",
                                        {"--counters-s", "0", "--drain-notice-s", "600"}, {SECRET_SETTING});
    const auto port = server.Port();
    const std::string ca = (data.Path() / "ca.pem").string();

    Client before(port, ca);
    EXPECT_EQ(before.Open().Ask(Register("before"))["response"], "user_register");
    EXPECT_EQ(Client(port, ca).Get("/health"), (std::pair<int, std::string>{200, "ok\n"}));

    server.Signal(SIGTERM);
    ASSERT_TRUE(server.AwaitOutput("leaving the rotation"));
    EXPECT_EQ(Client(port, ca).Get("/health"), (std::pair<int, std::string>{503, "draining\n"}));
    EXPECT_EQ(before.Ask(Register("before again"))["response"], "user_register");
    Client during(port, ca);
    EXPECT_EQ(during.Open().Ask(Register("during"))["response"], "user_register");

    // The second SIGTERM ends the notice: both are closed as going away.
    server.Signal(SIGTERM);
    for (Client* client : {&before, &during}) {
        EXPECT_FALSE(client->Receive());
        EXPECT_EQ(client->CloseCode(), 1001);
    }
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(server.Output().find("[DevServer] drained"), std::string::npos) << server.Output();
}

} // namespace

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "ServerTestSupport.h"

extern char** environ;

using namespace server_test;

namespace {

using namespace std::chrono_literals;

// The real program, its output in a file.
class Process {
public:
    explicit Process(std::vector<std::string> p_arguments) : _output(_dir.Path() / "out.txt") {
        p_arguments.insert(p_arguments.begin(), FIVEFOLD_DEVSERVER_BINARY);
        std::vector<char*> argv;
        for (auto& argument : p_arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment{std::string("FIVEFOLD_SIGNING_SECRET=") + SECRET};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::string(*entry).rfind("FIVEFOLD_SIGNING_SECRET=", 0) != 0) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, _output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            throw std::runtime_error("cannot start the server program");
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    std::string Output() const {
        std::ifstream file(_output);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool Says(const std::string& p_text) const {
        return WaitFor([&] { return Output().find(p_text) != std::string::npos; });
    }
    void Signal(int p_signal) const { ::kill(_pid, p_signal); }
    // The exit code, or -1 when it does not end in time.
    int Wait() {
        int status = 0;
        if (!WaitFor([&] { return ::waitpid(_pid, &status, WNOHANG) == _pid; })) {
            return -1;
        }
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::filesystem::path& Dir() const { return _dir.Path(); }

private:
    ScratchFolder _dir;
    std::filesystem::path _output;
    pid_t _pid = -1;
};

TEST(ServerProcessTest, HelpAndBadOptions) {
    Process help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    for (const char* option :
         {"--store", "--cert", "--key", "--max-message", "--tls-timeout-ms", "--ws-timeout-ms",
          "--idle-timeout-s", "--max-connections", "--max-per-address", "--rate", "--max-waiting",
          "--keep-answered-days", "--counters-s", "--drain-timeout-s", "--drain-notice-s", "/health",
          "SIGUSR1", "SIGTERM"}) {
        EXPECT_NE(help.Output().find(option), std::string::npos) << option;
    }
    const std::vector<std::string> bad[] = {
        {"--store", "mysql://db"}, {"--rate", "fast"}, {"--unknown"}, {"--cert", "/x"}};
    for (const auto& arguments : bad) {
        Process process(arguments);
        EXPECT_EQ(process.Wait(), 1) << arguments.front();
        EXPECT_NE(process.Output().find("fivefold-devserver: "), std::string::npos) << process.Output();
    }
}

class ServerProcessSignals : public SignedTest {};

TEST_F(ServerProcessSignals, CountersOnSigusr1AndADrainOnSigterm) {
    ScratchFolder data;
    Process server({"--port", "0", "--data-dir", data.Path().string(), "--counters-s", "0"});
    ASSERT_TRUE(server.Says("listening on wss://127.0.0.1:"));
    const std::string output = server.Output();
    const auto at = output.find("127.0.0.1:") + 10;
    const auto port = static_cast<std::uint16_t>(std::stoi(output.substr(at)));

    Client client(port, (data.Path() / "ca.pem").string());
    EXPECT_EQ(client.Open().Ask(Register())["response"], "user_register");
    server.Signal(SIGUSR1);
    EXPECT_TRUE(server.Says("counters: connections open 1, accepted 1"));
    EXPECT_TRUE(server.Says("answers user_register 1,"));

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
    Process server(
        {"--port", "0", "--data-dir", data.Path().string(), "--counters-s", "0", "--drain-notice-s", "600"});
    ASSERT_TRUE(server.Says("listening on wss://127.0.0.1:"));
    const std::string output = server.Output();
    const auto port = static_cast<std::uint16_t>(std::stoi(output.substr(output.find("127.0.0.1:") + 10)));
    const std::string ca = (data.Path() / "ca.pem").string();

    Client before(port, ca);
    EXPECT_EQ(before.Open().Ask(Register("before"))["response"], "user_register");
    EXPECT_EQ(Client(port, ca).Get("/health"), (std::pair<int, std::string>{200, "ok\n"}));

    server.Signal(SIGTERM);
    ASSERT_TRUE(server.Says("leaving the rotation"));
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

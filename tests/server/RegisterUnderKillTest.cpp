#include <signal.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "ServerTestSupport.h"
#include "Store.h"
#include "support/ChildProcess.h"
#include "support/ServerProgram.h"

using namespace server_test;
using fivefold_test::ChildProcess;
using fivefold_test::Launch;
using fivefold_test::ServerProgram;

namespace {

using namespace std::chrono_literals;

std::size_t Count(const std::string& p_text, const std::string& p_part) {
    std::size_t count = 0;
    for (auto at = p_text.find(p_part); at != std::string::npos; at = p_text.find(p_part, at + 1)) {
        ++count;
    }
    return count;
}

// Players register, and send again what was not answered, while the server is killed with
// SIGKILL over and over: each answer is held back a while after the store has committed, so
// every kill loses answers to registrations that are stored. Afterwards every player has
// exactly one account, the one it was answered with.
class RegisterUnderKill : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            std::string skip;
            _cluster = ScratchPostgres::StartOrSkip(skip);
            if (!_cluster) {
                GTEST_SKIP() << skip;
            }
            _store = _cluster->Url();
        } else {
            _store = "sqlite:" + (_dir.Path() / "users.sqlite3").string();
        }
    }

    // A new server on a new port, which the load generator reads at its next connection.
    std::unique_ptr<ServerProgram> Restart(int p_round) {
        auto server = std::make_unique<ServerProgram>(
            FIVEFOLD_DEVSERVER_BINARY, _dir.Path(), _dir / ("server-" + std::to_string(p_round) + ".log"),
            std::vector<std::string>{"--store", _store, "--answer-delay-ms", "500", "--rate", "0",
                                     "--counters-s", "0"},
            std::vector<std::string>{std::string("FIVEFOLD_SIGNING_SECRET=") + SECRET});
        std::ofstream(_dir / "ports.new") << server->Port() << "\n";
        std::filesystem::rename(_dir / "ports.new", _dir / "ports");
        return server;
    }

    ScratchFolder _dir;
    std::unique_ptr<ScratchPostgres> _cluster;
    std::string _store;
};

TEST_P(RegisterUnderKill, EveryPlayerEndsWithTheOneAccountItWasAnswered) {
    constexpr int PLAYERS = 200;
    constexpr int KILLS = 10;
    constexpr std::size_t REGISTRATIONS_BETWEEN_KILLS = 8;
    auto server = Restart(0);
    Launch launch;
    launch.arguments = {FIVEFOLD_LOADTEST_BINARY,
                        "--ports-file",
                        (_dir / "ports").string(),
                        "--ca",
                        (_dir / "ca.pem").string(),
                        "--store",
                        _store,
                        "--players",
                        std::to_string(PLAYERS),
                        "--connect-rate",
                        "40",
                        "--duration",
                        "80",
                        "--threads",
                        "2",
                        "--retry",
                        "--end-when-in"};
    launch.environment = {std::string("FIVEFOLD_SIGNING_SECRET=") + SECRET};
    launch.output = _dir / "loadtest.log";
    ChildProcess load(launch);

    std::size_t answeredAgain = 0;
    for (int round = 1; round <= KILLS; ++round) {
        // Registrations stored by this server, their answers held back.
        const auto stored = [&] {
            return Count(server->Output(), "] registered user ") >= REGISTRATIONS_BETWEEN_KILLS;
        };
        ASSERT_TRUE(WaitFor(stored, 60s)) << server->Output() << load.Output();
        EXPECT_EQ(server->Kill(), 128 + SIGKILL);
        answeredAgain += Count(server->Output(), "answered again the registration");
        server = Restart(round);
    }
    const auto code = load.Wait(90s);
    ASSERT_TRUE(code) << "the load generator did not end:\n" << load.Output();
    EXPECT_EQ(*code, 0) << load.Output();
    EXPECT_NE(load.Output().find("each registered player once"), std::string::npos) << load.Output();
    answeredAgain += Count(server->Output(), "answered again the registration");
    EXPECT_GT(answeredAgain, 0u) << "no kill lost an answer to a stored registration";

    // The store itself: one account for each player, none for anyone else.
    std::map<std::string, int> accounts;
    for (const auto& user : devserver::MakeStoreFactory(_store, _dir.Path())()->ListUsers()) {
        ++accounts[user.deviceId];
    }
    EXPECT_EQ(accounts.size(), static_cast<std::size_t>(PLAYERS));
    for (int i = 0; i < PLAYERS; ++i) {
        EXPECT_EQ(accounts["player-" + std::to_string(i)], 1) << "player-" << i;
    }
    std::printf("register under kill (%s): %d kills, %zu registrations answered again\n%s",
                GetParam().c_str(), KILLS, answeredAgain, load.Output().c_str());
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Stores, RegisterUnderKill, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p_info) { return p_info.param; });

} // namespace

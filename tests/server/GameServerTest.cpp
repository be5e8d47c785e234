/*
 * These tests run whole game servers on local ports and talk to them through a test client, over
 * TLS and WebSocket or plain GET. The first group runs once for each kind of store and starts two
 * servers on the same one, to show that either can answer for what the other has done. The rest
 * set a single option or limit low enough to be reached quickly, then check the answer, the close
 * code or the counters in the server's snapshot. As the server works on threads of its own, the
 * tests wait for a counter to change before going on to the step that depends on it.
 */
#include <sqlite3.h>

#include <fstream>
#include <future>
#include <iterator>
#include <set>

#include "DevCertificate.h"
#include "ServerTestSupport.h"
#include "Store.h"

using namespace server_test;

namespace {

using namespace std::chrono_literals;

// The full error answer, compared as a whole, so an extra field in the server's reply would fail
// the test too.
Json ErrorAnswer(const std::string& p_id, const std::string& p_error) {
    return Json{{"response", "error"}, {"request_id", p_id}, {"error", p_error}};
}

// Registers on an open client; the id and token.
std::pair<std::int64_t, std::string> RegisterOn(Client& p_client) {
    const Json answer = p_client.Ask(Register());
    EXPECT_EQ(answer["response"], "user_register") << answer.dump();
    // Missing fields become 0 and an empty token instead of throwing, so the failed check above,
    // which prints the answer, is what gets reported.
    return {answer.value("user_id", std::int64_t{0}), answer.value("access_token", std::string())};
}

// Both stores; PostgreSQL in a cluster of the test's own.
class SharedStore : public SignedTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        SignedTest::SetUp();
        if (GetParam() == "postgresql") {
            std::string skip;
            _cluster = ScratchPostgres::StartOrSkip(skip);
            // Without a cluster the test is skipped with the reason given, so a machine that lacks
            // PostgreSQL still runs the SQLite half.
            if (!_cluster) {
                GTEST_SKIP() << skip;
            }
            _store = _cluster->Url();
        } else {
            _store = "sqlite:" + (_dir.Path() / "users.sqlite3").string();
        }
    }
    // Returns a function that points a server at this test's store. It reads _store through the
    // fixture when it is called, so SetUp must have run by then.
    std::function<void(devserver::DevServerOptions&)>
    Tune(std::chrono::milliseconds p_storeTimeout = 2000ms) {
        return [this, p_storeTimeout](devserver::DevServerOptions& p_options) {
            p_options.store = _store;
            p_options.storeTimeout = p_storeTimeout;
        };
    }

    ScratchFolder _dir;
    std::unique_ptr<ScratchPostgres> _cluster;
    std::string _store;
};

TEST_P(SharedStore, TwoInstancesAnswerAnyUserAndKnowWhatTheOtherAnswered) {
    TestServer first(Tune());
    TestServer second(Tune(), first.DataDir()); // the same certificate, so one CA file serves both
    Client a(first.Port(), first.CaFile());
    const auto [id, token] = RegisterOn(a.Open());

    // Logged in on the other instance, the user's answered request is known there too.
    Client b(second.Port(), first.CaFile());
    EXPECT_EQ(b.Open().Ask(Auth(id, token))["response"], "user_auth");
    // Built once and kept, because the second server must receive exactly the same request to
    // recognise it.
    const std::string reload = Reload();
    EXPECT_EQ(b.Ask(reload)["response"], "user_reload");
    EXPECT_EQ(a.Ask(Auth(id, token))["response"], "user_auth");
    EXPECT_EQ(a.Ask(reload), (Json{{"response", "already_processed"}, {"request_id", "2"}}));

    // Registrations on both at once get distinct ids, each stored once.
    std::vector<std::future<std::vector<std::int64_t>>> runs;
    // Each server appears twice, so registrations compete both within one server and between the
    // two.
    for (const TestServer* server : {&first, &second, &first, &second}) {
        // The game's envelopes are built on one thread, as in the game.
        std::vector<std::string> registrations;
        for (int i = 0; i < 10; ++i) {
            registrations.push_back(Register());
        }
        runs.push_back(
            std::async(std::launch::async, [port = server->Port(), ca = first.CaFile(), registrations] {
                Client client(port, ca);
                client.Open();
                std::vector<std::int64_t> ids;
                for (const auto& text : registrations) {
                    const Json answer = client.Ask(text);
                    EXPECT_EQ(answer["response"], "user_register") << answer.dump();
                    ids.push_back(answer.value("user_id", std::int64_t{0}));
                }
                return ids;
            }));
    }
    std::set<std::int64_t> ids{id};
    for (auto& run : runs) {
        for (const auto got : run.get()) {
            // insert reports false for an id already in the set, which names the duplicate
            // directly.
            EXPECT_TRUE(ids.insert(got).second) << "user " << got << " twice";
        }
    }
    // The first user plus four runs of ten registrations.
    EXPECT_EQ(ids.size(), 41u);
    // Counted through a store opened separately, so the number comes from what is stored and not
    // from either server's memory.
    EXPECT_EQ(devserver::MakeStoreFactory(_store, _dir.Path())()->ListUsers().size(), 41u);
}

TEST_P(SharedStore, AStoreThatGoesAwayGivesBusyAnswersAndIsUsedAgainWhenBack) {
    // One second instead of the default two keeps the wait for the busy answer short.
    TestServer server(Tune(1000ms));
    Client client(server.Port(), server.CaFile());
    const auto [id, token] = RegisterOn(client.Open());
    EXPECT_EQ(Client(server.Port(), server.CaFile()).Get("/health").first, 200);

    // SQLite: another process holds the write lock. PostgreSQL: the database server stops.
    sqlite3* locker = nullptr;
    if (_cluster) {
        _cluster->Stop();
    } else {
        ASSERT_EQ(sqlite3_open((_dir.Path() / "users.sqlite3").c_str(), &locker), SQLITE_OK);
        // Takes the write lock at once and keeps it until the ROLLBACK below, so the server's
        // write can only run into its time-out.
        ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The request waits its time-out, then gets an error name the game answers by connecting
    // again; the network side meanwhile serves other connections.
    const std::string registration = Register();
    // Sent without waiting for the reply, so that the second client can connect while this request
    // is still stuck.
    client.Send(registration);
    Client other(server.Port(), server.CaFile());
    other.Open();
    const auto busy = client.Receive();
    ASSERT_TRUE(busy);
    EXPECT_EQ(Json::parse(*busy), ErrorAnswer("2", "server_busy"));
    if (!_cluster) {
        // SQLite only locks writes; a read still gets through.
        EXPECT_EQ(other.Ask(Auth(id, token))["response"], "user_auth");
    } else {
        EXPECT_EQ(other.Ask(Auth(id, token)), ErrorAnswer("-1", "server_busy"));
        // The health answer follows the store: 503 while the database is down, and 200 again once
        // it is back.
        EXPECT_EQ(Client(server.Port(), server.CaFile()).Get("/health").first, 503);
    }
    EXPECT_GE(server->Snapshot().serverBusy, 1);

    if (_cluster) {
        _cluster->Start();
    } else {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
    }
    // Each try opens a new connection, since the server may need a moment to reach the store
    // again. The two requests after it use the old connection, which has survived the outage.
    ASSERT_TRUE(WaitFor([&] { return Client(server.Port(), server.CaFile()).Get("/health").first == 200; }));
    EXPECT_EQ(client.Ask(Auth(id, token))["response"], "user_auth");
    EXPECT_EQ(client.Ask(Register())["response"], "user_register");
}

// The game sends a registration whose answer it never got again, byte for byte.
TEST_P(SharedStore, ARegistrationSentAgainGetsItsFirstAnswerOnAnyInstance) {
    TestServer first(Tune());
    TestServer second(Tune(), first.DataDir());
    // Kept as text and sent four times in all; calling Register again would make a different
    // request, as the check further down shows.
    const std::string registration = Register("phone");
    Client a(first.Port(), first.CaFile());
    const Json answer = a.Open().Ask(registration);
    ASSERT_EQ(answer["response"], "user_register") << answer.dump();
    Client b(second.Port(), first.CaFile());
    // The whole answer is compared, so the other server must return the same user id and the same
    // token.
    EXPECT_EQ(b.Open().Ask(registration), answer);
    EXPECT_EQ(a.Ask(registration), answer);
    const std::string token = answer["access_token"];
    const auto id = answer["user_id"].get<std::int64_t>();

    // Logged in, the account has its token: the same request again is only recognised.
    EXPECT_EQ(b.Ask(Auth(id, token))["response"], "user_auth");
    EXPECT_EQ(a.Ask(registration), (Json{{"response", "already_processed"}, {"request_id", "1"}}));
    const std::string other = Register("phone");
    // Same device name but a new request, so it must lead to a second account.
    EXPECT_NE(a.Ask(other)["user_id"], id);
    EXPECT_EQ(devserver::MakeStoreFactory(_store, _dir.Path())()->ListUsers().size(), 2u);

    // Neither the log nor the store holds the token itself.
    for (const TestServer* server : {&first, &second}) {
        for (const auto& line : server->Log()) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }
    if (!_cluster) {
        // The log file is searched too, because recent writes may still be there and not yet in
        // the main file.
        for (const char* name : {"users.sqlite3", "users.sqlite3-wal"}) {
            std::ifstream file(_dir.Path() / name, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            EXPECT_EQ(bytes.find(token), std::string::npos) << name;
        }
    }
}

// Uses the store's name as the test's suffix, so a failure shows at once which store it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Stores, SharedStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p_info) { return p_info.param; });

class GameServerTest : public SignedTest {};

TEST_F(GameServerTest, RefusedRequestsAndHandshakes) {
    TestServer server;
    Client client(server.Port(), server.CaFile());
    const auto [id, token] = RegisterOn(client.Open());
    // A key twice: the signature covers both, and which one a parser keeps is its own choice.
    const std::string twice = R"({"request":"user_auth","user_id":)" + std::to_string(id) +
                              R"(,"user_id":2,)" + R"("access_token":")" + token +
                              R"(","app_version":"1","request_id":"-1","request_time":"t"})";
    // The signature is made over the complete text, closing brace included, and then put in as the
    // last field: {"a":1} loses its brace, gains ,"request_signature":"..." and is closed again.
    // The request is thus correctly signed, and only the repeated key is left to refuse.
    std::string resigned = twice;
    resigned.pop_back();
    resigned += R"(,"request_signature":")" + Tessory::Networking::Encrypt::GetSHA1(twice) + "\"}";
    EXPECT_EQ(client.Ask(resigned), ErrorAnswer("-1", "invalid_value"));
    // The refusal leaves the connection open and usable.
    EXPECT_EQ(client.Ask(Auth(id, token))["response"], "user_auth");

    // Upgrade keys that are not 16 bytes of base64.
    for (const std::string key : {"", "short", "dGhlIHNhbXBsZSBub25jZQ=", "dGhlIHNhbXBsZSBub25jZR==",
                                  "dGhlIHNhbXBsZSBub25jZQ==x", "dGhlIHNhbXBsZSBub25j!Q=="}) {
        // A new connection for each key, as the refusal ends the handshake on the one that sent
        // it.
        Client raw(server.Port(), server.CaFile());
        ASSERT_TRUE(raw.Tls());
        EXPECT_EQ(raw.UpgradeWithKey(key), 400) << key;
    }
    Client good(server.Port(), server.CaFile());
    ASSERT_TRUE(good.Tls());
    // 101 is the HTTP status for switching protocols, so a well-formed key gets its WebSocket.
    EXPECT_EQ(good.UpgradeWithKey("dGhlIHNhbXBsZSBub25jZQ=="), 101);

    // Plain GETs: the internet check, the health answer, anything else.
    EXPECT_EQ(Client(server.Port(), server.CaFile()).Get("/"),
              (std::pair<int, std::string>{200, "fivefold-devserver\n"}));
    EXPECT_EQ(Client(server.Port(), server.CaFile()).Get("/health"),
              (std::pair<int, std::string>{200, "ok\n"}));
    EXPECT_EQ(Client(server.Port(), server.CaFile()).Get("/users").first, 404);

    // No log line holds a token.
    for (const auto& line : server.Log()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST_F(GameServerTest, AnOversizedMessageClosesItsConnectionOnly) {
    TestServer server(
        [](devserver::DevServerOptions& p_options) { p_options.limits.maxMessageBytes = 4096; });
    Client big(server.Port(), server.CaFile());
    // 5000 bytes against a limit of 4096. Close code 1009 is WebSocket's own for a message that is
    // too big.
    big.Open().Send(std::string(5000, 'x'));
    EXPECT_FALSE(big.Receive());
    EXPECT_EQ(big.CloseCode(), 1009);
    Client next(server.Port(), server.CaFile());
    // 4000 bytes stay under the limit, so this text is read and refused as a request. It holds no
    // request id, and the answer carries "0" instead.
    EXPECT_EQ(next.Open().Ask(std::string(4000, 'x')), ErrorAnswer("0", "invalid_value"));
    EXPECT_EQ(next.Ask(Register())["response"], "user_register");
}

TEST_F(GameServerTest, ConnectionLimitsPerServerAndPerAddress) {
    for (const bool perAddress : {false, true}) {
        // The conditional yields a reference to one of the two limits, so each round sets that one
        // to 2 and leaves the other at its default.
        TestServer server([perAddress](devserver::DevServerOptions& p_options) {
            (perAddress ? p_options.limits.maxConnectionsPerAddress : p_options.limits.maxConnections) = 2;
        });
        Client first(server.Port(), server.CaFile());
        auto second = std::make_unique<Client>(server.Port(), server.CaFile());
        first.Open();
        second->Open();
        Client third(server.Port(), server.CaFile());
        // The third connection is turned away before TLS is set up, whichever of the limits it
        // meets.
        EXPECT_FALSE(third.Tls()) << "per address: " << perAddress;
        EXPECT_EQ(server->Snapshot().connectionsRefused, 1);
        // A closed connection frees its place.
        second.reset();
        // The server notices the closed connection in its own time; connecting before that would
        // be refused again.
        ASSERT_TRUE(WaitFor([&] { return server->Snapshot().connectionsOpen == 1; }));
        Client fourth(server.Port(), server.CaFile());
        EXPECT_EQ(fourth.Open().Ask(Register())["response"], "user_register");
    }
}

TEST_F(GameServerTest, ConnectionsBeyondTheHandshakeLimitWaitToBeAcceptedWhilePlayersInAreServed) {
    TestServer server([](devserver::DevServerOptions& p_options) {
        p_options.threads = 2;
        // One handshake on each of two threads allows two unfinished handshakes at a time.
        p_options.limits.maxHandshakesPerThread = 1;
    });
    const auto accepted = [&] { return server->Snapshot().connectionsAccepted; };
    Client in(server.Port(), server.CaFile());
    in.Open();
    // Two peers that never start TLS hold both places.
    auto silent = std::make_unique<Client>(server.Port(), server.CaFile());
    Client silentToo(server.Port(), server.CaFile());
    // Three accepted: the client that is already in, and the two silent ones. The client that is
    // in has finished its handshake and takes up no place.
    ASSERT_TRUE(WaitFor([&] { return accepted() == 3; }));
    Client waiting(server.Port(), server.CaFile());
    // Here a time-out is the good outcome, so the wait is cut to 300 ms.
    EXPECT_FALSE(WaitFor([&] { return accepted() > 3; }, 300ms)) << "accepted beyond the limit";
    EXPECT_EQ(in.Ask(Register())["response"], "user_register");
    // A place comes free: the waiting connection is taken in and served.
    silent.reset();
    EXPECT_EQ(waiting.Open().Ask(Register())["response"], "user_register");
    EXPECT_EQ(accepted(), 4);
    // Waiting is not refusal: the fourth connection was held back and never counted as turned
    // away.
    EXPECT_EQ(server->Snapshot().connectionsRefused, 0);
}

TEST_F(GameServerTest, SilentPeersAreClosedAtEachStep) {
    TestServer server([](devserver::DevServerOptions& p_options) {
        p_options.limits.tlsHandshakeTimeout = 1000ms;
        p_options.limits.webSocketHandshakeTimeout = 1000ms;
        p_options.limits.idleTimeout = 1500ms;
    });
    const auto failedHandshakes = [&](std::int64_t p_count) {
        // The counter covers the server's whole life, so the steps below wait for 1 and then for
        // 2.
        return WaitFor([&] { return server->Snapshot().handshakesFailed >= p_count; });
    };
    // No TLS hello: the server hangs up.
    Client noTls(server.Port(), server.CaFile());
    ASSERT_TRUE(failedHandshakes(1));
    EXPECT_FALSE(noTls.Tls());
    // TLS, then no upgrade request.
    Client noUpgrade(server.Port(), server.CaFile());
    ASSERT_TRUE(noUpgrade.Tls());
    ASSERT_TRUE(failedHandshakes(2));
    // Zero instead of an HTTP status: the connection was already closed and no answer to the
    // upgrade came back.
    EXPECT_EQ(noUpgrade.UpgradeWithKey("dGhlIHNhbXBsZSBub25jZQ=="), 0);
    // Open, but never reading (so never answering the server's ping): closed as idle.
    Client idle(server.Port(), server.CaFile());
    idle.Open();
    ASSERT_TRUE(WaitFor([&] { return server->Snapshot().connectionsOpen == 0; }));
    EXPECT_FALSE(idle.Receive());
    // A time-out would mean that the connection was still open with nothing arriving, so any other
    // error shows that the server ended it.
    EXPECT_NE(idle.Error(), boost::asio::error::timed_out) << "closed, not silent";
    // A client that reads answers pings and stays, however long it waits.
    Client live(server.Port(), server.CaFile(), 3000ms);
    live.Open();
    EXPECT_FALSE(live.Receive()); // nothing came, and nothing closed
    EXPECT_EQ(live.Error(), boost::asio::error::timed_out);
    EXPECT_EQ(live.Ask(Register())["response"], "user_register");
    // Still 2, so closing the idle connection was not counted as a failed handshake.
    EXPECT_EQ(server->Snapshot().handshakesFailed, 2);
}

TEST_F(GameServerTest, RequestsBeyondTheRateWaitAndTooManyWaitingClose) {
    TestServer server([](devserver::DevServerOptions& p_options) {
        p_options.limits.requestsPerSecond = 10;
        p_options.limits.requestBurst = 2;
        p_options.limits.maxPendingRequests = 8;
    });
    Client client(server.Port(), server.CaFile());
    client.Open();
    const auto start = std::chrono::steady_clock::now();
    // Six sent in a row, of which two pass at once and at most four wait, well inside the eight
    // allowed.
    for (int i = 0; i < 6; ++i) {
        client.Send(Register());
    }
    for (int i = 0; i < 6; ++i) {
        const auto answer = client.Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(Json::parse(*answer)["response"], "user_register");
    }
    // Two at once, four at a tenth of a second each.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);

    Client flood(server.Port(), server.CaFile());
    flood.Open();
    // Twenty at once: after the burst of two, far more than eight are left waiting at ten a
    // second.
    for (int i = 0; i < 20; ++i) {
        flood.Send(Register());
    }
    int answers = 0;
    // Receive gives nothing once the connection is closed, which ends the loop. Answers sent
    // before the close are counted and may differ from run to run.
    while (flood.Receive()) {
        ++answers;
    }
    // 1008 is the WebSocket code for a policy violation.
    EXPECT_EQ(flood.CloseCode(), 1008);
    EXPECT_LT(answers, 20);
}

TEST_F(GameServerTest, AnsweredRequestsAreForgottenAfterTheirKeepingTime) {
    TestServer server([](devserver::DevServerOptions& p_options) { p_options.limits.keepAnswered = 1s; });
    Client client(server.Port(), server.CaFile());
    const auto [id, token] = RegisterOn(client.Open());
    client.Ask(Auth(id, token));
    const std::string reload = Reload();
    EXPECT_EQ(client.Ask(reload)["response"], "user_reload");
    EXPECT_EQ(client.Ask(reload)["response"], "already_processed");
    // Waits for the clean-up to have happened rather than for a fixed time, as it may run later
    // than the one second.
    ASSERT_TRUE(WaitFor([&] { return server->Snapshot().answeredPruned >= 1; }));
    // The same text as before is now answered like a new request, since the server no longer
    // remembers it.
    EXPECT_EQ(client.Ask(reload)["response"], "user_reload");
}

TEST_F(GameServerTest, DrainAnswersWhatIsInFlightThenSaysGoingAway) {
    devserver::Faults slow;
    // Long enough for the drain to begin while the answer is still being held back.
    slow.answerDelay = 500ms;
    TestServer server([&](devserver::DevServerOptions& p_options) {
        p_options.faults = slow;
        // Far longer than the 10 s given to the drain, so the peer without TLS cannot be cleared
        // away by its own time-out during the test.
        p_options.limits.tlsHandshakeTimeout = 60s;
    });
    Client busy(server.Port(), server.CaFile());
    Client quiet(server.Port(), server.CaFile());
    Client noTls(server.Port(), server.CaFile()); // does not hold the drain up
    busy.Open();
    quiet.Open();
    busy.Send(Register());
    // Stored, and its answer held back: the registration count rises once the answer is made,
    // which the store's call count (taken as its call returns) does not promise.
    ASSERT_TRUE(WaitFor([&] { return server->Snapshot().registrations >= 1; }));
    // Runs on another thread because Drain blocks until it is finished, while the test still has
    // to read answers here.
    auto drained = std::async(std::launch::async, [&] { server->Drain(10s); });
    // No new connection is taken while draining.
    EXPECT_TRUE(WaitFor([&] {
        try {
            // The client's constructor throws when it cannot connect. Tried repeatedly, as the
            // drain may not have stopped the listening yet.
            Client late(server.Port(), server.CaFile());
            return false;
        } catch (const std::runtime_error&) {
            return true;
        }
    }));
    const auto answer = busy.Receive();
    // The answer has to arrive before the close; losing it would leave a stored registration that
    // the player never heard of.
    ASSERT_TRUE(answer) << busy.Error().message();
    EXPECT_EQ(Json::parse(*answer)["response"], "user_register");
    EXPECT_FALSE(busy.Receive());
    // 1001 is the WebSocket code for going away. The quiet client gets it too, though it had
    // nothing in flight.
    EXPECT_EQ(busy.CloseCode(), 1001);
    EXPECT_FALSE(quiet.Receive());
    EXPECT_EQ(quiet.CloseCode(), 1001);
    EXPECT_EQ(drained.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(server->Snapshot().connectionsOpen, 0);
    const auto log = server.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "[DevServer] drained"), log.end());
}

TEST_F(GameServerTest, CertificateAndKeyFromFiles) {
    ScratchFolder elsewhere;
    // Made in a folder apart from the server's data folder, so the check below can tell whether
    // the server created a key of its own.
    const auto pair = devserver::EnsureCertificate(elsewhere.Path(), {"127.0.0.1"});
    TestServer server([&](devserver::DevServerOptions& p_options) {
        p_options.certificateFile = pair.certificate;
        p_options.keyFile = pair.key;
    });
    EXPECT_EQ(server.CaFile(), pair.certificate.string());
    EXPECT_FALSE(std::filesystem::exists(server.DataDir() / "key.pem"));
    Client client(server.Port(), pair.certificate.string());
    EXPECT_EQ(client.Open().Ask(Register())["response"], "user_register");

    // Three setups that must stop the server from starting: a certificate without its key, a key
    // file that is not there, and a store inside a folder that does not exist.
    const std::function<void(devserver::DevServerOptions&)> broken[] = {
        [&](devserver::DevServerOptions& p_options) { p_options.certificateFile = pair.certificate; },
        [&](devserver::DevServerOptions& p_options) {
            p_options.certificateFile = pair.certificate;
            p_options.keyFile = elsewhere.Path() / "missing.pem";
        },
        [&](devserver::DevServerOptions& p_options) {
            p_options.store = "sqlite:" + (elsewhere.Path() / "no/such/dir/x").string();
        },
    };
    for (const auto& tune : broken) {
        // The fault must surface while the server is being constructed, so a bad setting is
        // reported at the start and not at the first request.
        EXPECT_THROW(TestServer{tune}, std::runtime_error);
    }
}

} // namespace

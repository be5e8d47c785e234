#include <pqxx/pqxx>
#include <sqlite3.h>

#include <pqxx/pqxx>

#include <map>
#include <set>

#include "PostgresStore.h"
#include "ServerTestSupport.h"
#include "SqliteStore.h"

using namespace server_test;

namespace {

devserver::UserRecord User(const std::string& p_hash, const std::string& p_device = "device") {
    return {0, p_hash, "Linux 6.1", p_device, "fr", "0.1.0", "2026-12-25 07:00:00"};
}

// Ids and token digests of every user.
std::vector<std::pair<std::int64_t, std::string>> Digests(devserver::Store& p_store) {
    std::vector<std::pair<std::int64_t, std::string>> digests;
    for (const auto& user : p_store.ListUsers()) {
        digests.emplace_back(user.id, user.tokenHash);
    }
    return digests;
}

// The same contract for both stores; the PostgreSQL run needs its own cluster.
class StoreContract : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            std::string skip;
            _cluster = ScratchPostgres::StartOrSkip(skip);
            if (!_cluster) {
                GTEST_SKIP() << skip;
            }
            _spec = _cluster->Url();
        } else {
            _spec = "sqlite:" + (_dir.Path() / "users.sqlite3").string();
        }
    }
    std::unique_ptr<devserver::Store> Open() { return devserver::MakeStoreFactory(_spec, _dir.Path())(); }
    // SQL straight to the store, past the server's code.
    void Sql(const std::string& p_sql) {
        if (_cluster) {
            pqxx::connection connection(_spec);
            pqxx::work work(connection);
            work.exec(p_sql);
            work.commit();
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((_dir.Path() / "users.sqlite3").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, p_sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Members are destroyed in reverse order, so the cluster goes before the folder. Stores are
    // locals of the test bodies and are gone before either.
    ScratchFolder _dir;
    std::unique_ptr<ScratchPostgres> _cluster;
    std::string _spec;
};

TEST_P(StoreContract, UsersAnsweredRequestsAndPruning) {
    auto store = Open();
    const auto first = store->AddUser(User("aa"));
    const auto second = store->AddUser(User("x'); DROP TABLE users; --"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    ASSERT_TRUE(store->FindUser(second));
    EXPECT_EQ(store->FindUser(second)->tokenHash, "x'); DROP TABLE users; --");
    EXPECT_EQ(store->FindUser(first)->registeredAt, "2026-12-25 07:00:00");
    EXPECT_FALSE(store->FindUser(first)->sealedTokenKept); // no registration, no sealed token
    EXPECT_FALSE(store->FindUser(3));

    EXPECT_TRUE(store->MarkAnswered(first, "sig-old", 1000));
    EXPECT_FALSE(store->MarkAnswered(first, "sig-old", 5000));
    EXPECT_TRUE(store->MarkAnswered(second, "sig-old", 1000)); // per user
    EXPECT_TRUE(store->MarkAnswered(first, "sig-new", 3000));
    // Only what was answered before the limit is forgotten, and can then be answered again.
    EXPECT_EQ(store->PruneAnswered(2000), 2);
    EXPECT_FALSE(store->MarkAnswered(first, "sig-new", 4000));
    EXPECT_TRUE(store->MarkAnswered(first, "sig-old", 4000));

    // A second connection (another server) sees the same users and records; opening again
    // finds the schema up to date and changes nothing.
    auto other = Open();
    EXPECT_FALSE(other->MarkAnswered(first, "sig-old", 4000));
    EXPECT_EQ(Digests(*other), (std::vector<std::pair<std::int64_t, std::string>>{
                                   {1, "aa"}, {2, "x'); DROP TABLE users; --"}}));
    EXPECT_EQ(other->ListUsers().back().deviceId, "device");
    other->Ping();
}

// A reload reads its user and records its request in one step; the record is the one
// MarkAnswered and PruneAnswered see.
TEST_P(StoreContract, AReloadFindsItsUserAndIsRecordedOnce) {
    auto store = Open();
    const auto id = store->AddUser(User("hash", "phone"));
    const auto reloaded = store->ReloadUser(id, "sig-r", 1000);
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(reloaded->first);
    EXPECT_EQ(reloaded->user.id, id);
    EXPECT_EQ(reloaded->user.deviceId, "phone");
    EXPECT_EQ(reloaded->user.registeredAt, "2026-12-25 07:00:00");

    auto other = Open();
    const auto again = other->ReloadUser(id, "sig-r", 2000);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->first);
    EXPECT_EQ(again->user.deviceId, "phone");
    EXPECT_FALSE(other->MarkAnswered(id, "sig-r", 2000));
    EXPECT_FALSE(store->ReloadUser(id + 1, "sig-r", 1000)); // no such user: nothing recorded
    EXPECT_EQ(store->PruneAnswered(1001), 1);
    EXPECT_TRUE(other->ReloadUser(id, "sig-r", 3000)->first);
}

TEST_P(StoreContract, ServersStartingTogetherMigrateOnceAndShareIds) {
    // Eight connections open at once, as eight servers starting together would.
    std::vector<std::unique_ptr<devserver::Store>> stores(8);
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::vector<std::string> failures;
    // Each thread fills its own element of a vector that no longer changes size, so only the
    // shared failures list needs the mutex.
    for (auto& store : stores) {
        threads.emplace_back([&] {
            // An exception that left the thread function would end the whole process through
            // std::terminate, so it is kept as text for the main thread.
            try {
                store = Open();
            } catch (const std::exception& p_error) {
                std::lock_guard lock(mutex);
                failures.push_back(p_error.what());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // front() is evaluated only when the assertion fails, so an empty list is not touched.
    ASSERT_TRUE(failures.empty()) << failures.front();
    threads.clear();
    std::vector<std::int64_t> ids;
    for (auto& store : stores) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                // Attempts 0 to 199 may fail and be repeated. At 200 the assertion returns from
                // the lambda, which ends this thread alone, and the totals below then fall short.
                for (int attempt = 0;; ++attempt) {
                    try {
                        const auto id = store->AddUser(User("h"));
                        // Locked only after AddUser has returned, so that the inserts of different
                        // threads really overlap.
                        std::lock_guard lock(mutex);
                        ids.push_back(id);
                        break;
                    } catch (const devserver::StoreUnavailable&) {
                        // SQLite's writers take turns; the pool retries the same way.
                        ASSERT_LT(attempt, 200);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Eight threads with 25 users each make 200. The set drops duplicates, so its size proves that
    // no id was given out twice.
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), 200u);
    EXPECT_EQ(stores.front()->ListUsers().size(), 200u);
}

TEST_P(StoreContract, ARegistrationSentAgainFindsItsFirstAccount) {
    auto store = Open();
    const auto first = store->Register(User("h1", "phone-a"), "sig-a", "sealed-a");
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.userId, 1);
    EXPECT_EQ(first.sealedToken, "sealed-a");

    // The same request, also on another connection: the first account, and nothing stored.
    auto other = Open();
    for (devserver::Store* connection : {store.get(), other.get()}) {
        const auto again = connection->Register(User("h2", "phone-a"), "sig-a", "sealed-other");
        EXPECT_FALSE(again.created);
        EXPECT_EQ(again.userId, 1);
        EXPECT_EQ(again.sealedToken, "sealed-a");
    }
    const auto second = other->Register(User("h3", "phone-b"), "sig-b", "sealed-b");
    EXPECT_TRUE(second.created);
    EXPECT_EQ(second.userId, 2);
    EXPECT_EQ(Digests(*store), (std::vector<std::pair<std::int64_t, std::string>>{{1, "h1"}, {2, "h3"}}));
    EXPECT_TRUE(other->FindUser(1)->sealedTokenKept);

    // Once the user has logged in, the sealed token is gone but the account is still found.
    store->ForgetSealedToken(1);
    store->ForgetSealedToken(1);
    EXPECT_FALSE(other->FindUser(1)->sealedTokenKept);
    EXPECT_TRUE(other->FindUser(2)->sealedTokenKept);
    const auto afterLogin = other->Register(User("h4", "phone-a"), "sig-a", "sealed-late");
    EXPECT_FALSE(afterLogin.created);
    EXPECT_EQ(afterLogin.userId, 1);
    EXPECT_EQ(afterLogin.sealedToken, "");
    EXPECT_EQ(store->Register(User("h5", "phone-b"), "sig-b", "x").sealedToken, "sealed-b");
    EXPECT_EQ(store->ListUsers().size(), 2u);
}

TEST_P(StoreContract, OneRequestOnEightConnectionsAtOnceRegistersOneUser) {
    std::vector<std::unique_ptr<devserver::Store>> stores;
    for (int i = 0; i < 8; ++i) {
        stores.push_back(Open());
    }
    constexpr int REQUESTS = 10;
    std::mutex mutex;
    std::map<int, std::set<std::int64_t>> idsByRequest;
    std::map<int, int> createdByRequest;
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < stores.size(); ++s) {
        threads.emplace_back([&, s] {
            for (int request = 0; request < REQUESTS; ++request) {
                const std::string signature = "sig-" + std::to_string(request);
                for (int attempt = 0;; ++attempt) {
                    try {
                        const auto found = stores[s]->Register(User("h" + std::to_string(s)), signature,
                                                               "sealed-" + std::to_string(s));
                        std::lock_guard lock(mutex);
                        idsByRequest[request].insert(found.userId);
                        createdByRequest[request] += found.created ? 1 : 0;
                        break;
                    } catch (const devserver::StoreUnavailable&) {
                        ASSERT_LT(attempt, 200);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int request = 0; request < REQUESTS; ++request) {
        EXPECT_EQ(idsByRequest[request].size(), 1u) << "request " << request;
        EXPECT_EQ(createdByRequest[request], 1) << "request " << request;
    }
    EXPECT_EQ(stores.front()->ListUsers().size(), static_cast<std::size_t>(REQUESTS));
}

TEST_P(StoreContract, AStoreOfTheLastVersionIsUpgradedAndKeepsItsRows) {
    {
        auto store = Open();
        store->AddUser(User("before"));
        store->MarkAnswered(1, "sig", 1000);
    }
    // Back to the schema of the server before registrations were remembered.
    Sql("DROP TABLE registrations; DELETE FROM schema_version WHERE version = 3");
    auto store = Open();
    EXPECT_EQ(Digests(*store), (std::vector<std::pair<std::int64_t, std::string>>{{1, "before"}}));
    EXPECT_FALSE(store->MarkAnswered(1, "sig", 2000));
    const auto registration = store->Register(User("after"), "sig-new", "sealed");
    EXPECT_TRUE(registration.created);
    EXPECT_EQ(registration.userId, 2);
    EXPECT_FALSE(store->Register(User("again"), "sig-new", "sealed").created);
    store->ForgetSealedToken(1); // a user from before has nothing to forget
}

// The parameter doubles as the test name suffix, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p_info) { return p_info.param; });

TEST(SqliteStoreTest, AFileOfTheFirstServerKeepsItsUsers) {
    ScratchFolder dir;
    const auto file = dir.Path() / "users.sqlite3";
    {
        // The tables as the first development server made them, without a schema version.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(
                      db,
                      "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, token_sha256 TEXT NOT NULL,"
                      " platform TEXT NOT NULL, device_id TEXT NOT NULL, language TEXT NOT NULL,"
                      " app_version TEXT NOT NULL, registered_at TEXT NOT NULL);"
                      "CREATE TABLE answered (user_id INTEGER NOT NULL REFERENCES users(id),"
                      " signature TEXT NOT NULL, PRIMARY KEY (user_id, signature));"
                      "INSERT INTO users VALUES (1, 'hash', 'p', 'd', 'fr', '1', 't');"
                      "INSERT INTO answered VALUES (1, 'sig');",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    devserver::SqliteStore store(file);
    EXPECT_EQ(store.SchemaVersion(), 3);
    EXPECT_EQ(store.FindUser(1)->tokenHash, "hash");
    // The old record counts as answered now, so it is kept for the whole keeping time.
    EXPECT_FALSE(store.MarkAnswered(1, "sig", 0));
    EXPECT_EQ(store.PruneAnswered(1000), 0);
    EXPECT_EQ(store.AddUser(User("next")), 2);
}

// After a failover the old primary may come back as a read-only replica. Its refusals are
// passing faults, and the connection is given up so that the next one finds the new primary.
TEST(PostgresFailover, AWriteRefusedByAReadOnlyNodeIsPassingAndTheConnectionIsRenewed) {
    std::string skip;
    const auto cluster = ScratchPostgres::StartOrSkip(skip);
    if (!cluster) {
        GTEST_SKIP() << skip;
    }
    ScratchFolder dir;
    const auto store = devserver::MakeStoreFactory(cluster->Url(), dir.Path())();
    ASSERT_EQ(store->AddUser(User("before")), 1);

    pqxx::connection admin(cluster->Url());
    const auto others = [&](const char* p_sql) {
        pqxx::nontransaction work(admin);
        work.exec(p_sql);
    };
    // The node turns read-only under the store: its session ends and new ones may not write.
    others("ALTER DATABASE fivefold SET default_transaction_read_only = on");
    others("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
           "WHERE datname = 'fivefold' AND pid <> pg_backend_pid()");
    EXPECT_THROW(store->AddUser(User("lost session")), devserver::StoreUnavailable);
    EXPECT_THROW(store->AddUser(User("read-only node")), devserver::StoreUnavailable);
    // Writable again (the new primary): the same store writes on its next try.
    others("ALTER DATABASE fivefold RESET default_transaction_read_only");
    EXPECT_EQ(store->AddUser(User("after")), 2);
    EXPECT_EQ(store->ListUsers().size(), 2U);
}

TEST(StoreSettings, StoreTextsAndPasswordsInLogs) {
    EXPECT_THROW(devserver::MakeStoreFactory("mysql://x", "/tmp"), std::invalid_argument);
    EXPECT_THROW(devserver::MakeStoreFactory("sqlite:", "/tmp"), std::invalid_argument);
    // The password is masked both before the host and as a query parameter, with the rest of the
    // text kept. A text without a password comes back unchanged.
    EXPECT_EQ(devserver::DescribeStore("postgresql://game:s3cret@db:5432/fivefold"),
              "postgresql://game:***@db:5432/fivefold");
    EXPECT_EQ(
        devserver::DescribeStore("postgresql://db/fivefold?user=game&password=s3cret&sslmode=verify-full"),
        "postgresql://db/fivefold?user=game&password=***&sslmode=verify-full");
    EXPECT_EQ(devserver::DescribeStore("postgresql://game@/fivefold?host=/run"),
              "postgresql://game@/fivefold?host=/run");
    // A store that cannot be reached fails the start with a clear text.
    try {
        // The trailing parentheses call the factory, so the test covers opening the store and not
        // just parsing its text.
        devserver::MakeStoreFactory("postgresql://nobody@/none?host=/nonexistent-folder", "/tmp")();
        FAIL() << "a store without a server opened";
    } catch (const devserver::StoreUnavailable& p_error) {
        EXPECT_NE(std::string(p_error.what()).find("cannot connect"), std::string::npos) << p_error.what();
    }
}

} // namespace

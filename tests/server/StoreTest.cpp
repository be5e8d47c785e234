#include <pqxx/pqxx>
#include <sqlite3.h>

#include <set>

#include "PostgresStore.h"
#include "ServerTestSupport.h"
#include "SqliteStore.h"

using namespace server_test;

namespace {

devserver::UserRecord User(const std::string& p_hash) {
    return {0, p_hash, "Linux 6.1", "device", "fr", "0.1.0", "2026-12-25 07:00:00"};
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
    EXPECT_EQ(other->ListUsers(), (std::vector<std::pair<std::int64_t, std::string>>{
                                      {1, "aa"}, {2, "x'); DROP TABLE users; --"}}));
    other->Ping();
}

TEST_P(StoreContract, ServersStartingTogetherMigrateOnceAndShareIds) {
    // Eight connections open at once, as eight servers starting together would.
    std::vector<std::unique_ptr<devserver::Store>> stores(8);
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::vector<std::string> failures;
    for (auto& store : stores) {
        threads.emplace_back([&] {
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
    ASSERT_TRUE(failures.empty()) << failures.front();
    threads.clear();
    std::vector<std::int64_t> ids;
    for (auto& store : stores) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                for (int attempt = 0;; ++attempt) {
                    try {
                        const auto id = store->AddUser(User("h"));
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
    EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), 200u);
    EXPECT_EQ(stores.front()->ListUsers().size(), 200u);
}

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
    EXPECT_EQ(store.SchemaVersion(), 2);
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
    EXPECT_EQ(devserver::DescribeStore("postgresql://game:s3cret@db:5432/fivefold"),
              "postgresql://game:***@db:5432/fivefold");
    EXPECT_EQ(
        devserver::DescribeStore("postgresql://db/fivefold?user=game&password=s3cret&sslmode=verify-full"),
        "postgresql://db/fivefold?user=game&password=***&sslmode=verify-full");
    EXPECT_EQ(devserver::DescribeStore("postgresql://game@/fivefold?host=/run"),
              "postgresql://game@/fivefold?host=/run");
    // A store that cannot be reached fails the start with a clear text.
    try {
        devserver::MakeStoreFactory("postgresql://nobody@/none?host=/nonexistent-folder", "/tmp")();
        FAIL() << "a store without a server opened";
    } catch (const devserver::StoreUnavailable& p_error) {
        EXPECT_NE(std::string(p_error.what()).find("cannot connect"), std::string::npos) << p_error.what();
    }
}

} // namespace

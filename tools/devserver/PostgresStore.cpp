#include "PostgresStore.h"

#include <pqxx/pqxx>

#include <chrono>
#include <thread>

#include "Migrations.h"

namespace devserver {
namespace {

// Connection faults, the server shutting down or out of resources, a lost serialisation race:
// worth trying again later. SQLSTATE classes 08, 53, 57 and 40; 25006, a write on a node that
// is no longer the primary; and no SQLSTATE at all, which libpq reports when the connection
// died under a statement.
bool Passing(const pqxx::sql_error& p_error) {
    const std::string& state = p_error.sqlstate();
    return state.empty() || state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0 ||
           state.rfind("57", 0) == 0 || state.rfind("40", 0) == 0 || state == "25006";
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* const ADD_USER = "INSERT INTO users (token_sha256, platform, device_id, language, app_version, "
                             "registered_at) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id";
const char* const FIND_USER = "SELECT id, token_sha256, platform, device_id, language, app_version, "
                              "registered_at FROM users WHERE id = $1";
const char* const MARK_ANSWERED =
    "INSERT INTO answered (user_id, signature, answered_at) VALUES ($1, $2, $3) "
    "ON CONFLICT DO NOTHING";

} // namespace

struct PostgresStore::Link {
    explicit Link(const std::string& p_url) : connection(p_url) {}
    pqxx::connection connection;
};

PostgresStore::PostgresStore(std::string p_url) : _url(std::move(p_url)) {
    // A store that does not answer must not hold a pool thread for long.
    if (_url.find("connect_timeout=") == std::string::npos) {
        _url += _url.find('?') == std::string::npos ? "?connect_timeout=3" : "&connect_timeout=3";
    }
    Migrate();
}

PostgresStore::~PostgresStore() = default;

PostgresStore::Link& PostgresStore::Connection() {
    if (!_connection || !_connection->connection.is_open()) {
        _connection.reset();
        try {
            auto connection = std::make_unique<Link>(_url);
            pqxx::nontransaction setup(connection->connection);
            setup.exec("SET statement_timeout = 5000");
            setup.commit();
            _connection = std::move(connection);
        } catch (const pqxx::broken_connection& p_error) {
            throw StoreUnavailable(std::string("PostgresStore: cannot connect: ") + p_error.what());
        }
    }
    return *_connection;
}

// Runs p_work with a live connection; a lost connection is dropped (the next call connects
// again) and reported as StoreUnavailable.
template <typename Work>
auto PostgresStore::Run(Work&& p_work) {
    try {
        return p_work(Connection().connection);
    } catch (const pqxx::broken_connection& p_error) {
        _connection.reset();
        throw StoreUnavailable(std::string("PostgresStore: connection lost: ") + p_error.what());
    } catch (const pqxx::in_doubt_error& p_error) {
        _connection.reset();
        throw StoreUnavailable(std::string("PostgresStore: ") + p_error.what());
    } catch (const pqxx::transaction_rollback& p_error) {
        throw StoreUnavailable(std::string("PostgresStore: ") + p_error.what());
    } catch (const pqxx::sql_error& p_error) {
        if (Passing(p_error)) {
            _connection.reset();
            throw StoreUnavailable(std::string("PostgresStore: ") + p_error.what());
        }
        throw std::runtime_error(std::string("PostgresStore: ") + p_error.what());
    } catch (const pqxx::failure& p_error) {
        // libpq's own faults (a reply cut off, a socket error) leave the connection unusable.
        _connection.reset();
        throw StoreUnavailable(std::string("PostgresStore: ") + p_error.what());
    }
}

void PostgresStore::Migrate() {
    // Servers starting together race to create the same tables; the loser of a race rolls back
    // and looks again.
    for (int attempt = 1;; ++attempt) {
        try {
            Run([](pqxx::connection& p_connection) {
                {
                    pqxx::work create(p_connection);
                    create.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)");
                    create.commit();
                }
                for (const auto& migration : Migrations(Dialect::postgresql)) {
                    pqxx::work work(p_connection);
                    const auto version =
                        work.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
                    if (version >= migration.version) {
                        continue;
                    }
                    for (const auto& sql : migration.statements) {
                        if (sql.find("$1") != std::string::npos) {
                            work.exec_params(sql, UnixNow());
                        } else {
                            work.exec(sql);
                        }
                    }
                    work.exec_params("INSERT INTO schema_version (version) VALUES ($1)", migration.version);
                    work.commit();
                }
                return 0;
            });
            return;
        } catch (const std::exception&) {
            if (attempt >= 5) {
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
        }
    }
}

std::int64_t PostgresStore::AddUser(const UserRecord& p_user) {
    return Run([&](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        const auto row = work.exec_params1(ADD_USER, p_user.tokenHash, p_user.platform, p_user.deviceId,
                                           p_user.language, p_user.appVersion, p_user.registeredAt);
        return row[0].as<std::int64_t>();
    });
}

std::optional<UserRecord> PostgresStore::FindUser(std::int64_t p_id) {
    return Run([&](pqxx::connection& p_connection) -> std::optional<UserRecord> {
        pqxx::nontransaction work(p_connection);
        const auto rows = work.exec_params(FIND_USER, p_id);
        if (rows.empty()) {
            return std::nullopt;
        }
        UserRecord user;
        user.id = rows[0][0].as<std::int64_t>();
        user.tokenHash = rows[0][1].as<std::string>();
        user.platform = rows[0][2].as<std::string>();
        user.deviceId = rows[0][3].as<std::string>();
        user.language = rows[0][4].as<std::string>();
        user.appVersion = rows[0][5].as<std::string>();
        user.registeredAt = rows[0][6].as<std::string>();
        return user;
    });
}

bool PostgresStore::MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) {
    return Run([&](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        return work.exec_params(MARK_ANSWERED, p_userId, p_signature, p_now).affected_rows() == 1;
    });
}

std::int64_t PostgresStore::PruneAnswered(std::int64_t p_before) {
    return Run([&](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        return static_cast<std::int64_t>(
            work.exec_params("DELETE FROM answered WHERE answered_at < $1", p_before).affected_rows());
    });
}

std::vector<std::pair<std::int64_t, std::string>> PostgresStore::ListUsers() {
    return Run([](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        std::vector<std::pair<std::int64_t, std::string>> users;
        for (const auto& row : work.exec("SELECT id, token_sha256 FROM users ORDER BY id")) {
            users.emplace_back(row[0].as<std::int64_t>(), row[1].as<std::string>());
        }
        return users;
    });
}

void PostgresStore::Ping() {
    Run([](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        work.exec("SELECT 1");
        return 0;
    });
}

} // namespace devserver

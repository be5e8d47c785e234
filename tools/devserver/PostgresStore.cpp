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
const std::string SELECT_USERS =
    "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at FROM users ";
const char* const FIND_USER =
    "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at, "
    "EXISTS (SELECT 1 FROM registrations WHERE user_id = users.id AND sealed_token IS NOT NULL) "
    "FROM users WHERE id = $1";
const char* const FIND_REGISTRATION = "SELECT user_id, sealed_token FROM registrations WHERE signature = $1";
// Writes no promise hangs on commit without waiting for their flush to disk (registrations'
// commits do wait). set_config(..., true) holds for the statement's own transaction, so each is one
// statement and one round trip instead of BEGIN, SET LOCAL, the write and COMMIT.
const char* const MARK_ANSWERED =
    "WITH unflushed AS (SELECT set_config('synchronous_commit', 'off', true)) "
    "INSERT INTO answered (user_id, signature, answered_at) SELECT $1, $2, $3 FROM unflushed "
    "ON CONFLICT DO NOTHING";
// A reload's user and its answered record, the record only for a user that exists; the
// statement's snapshot is taken before the insert, so the user is read as it was.
const char* const RELOAD_USER =
    "WITH unflushed AS (SELECT set_config('synchronous_commit', 'off', true)), "
    "marked AS (INSERT INTO answered (user_id, signature, answered_at) "
    "SELECT id, $2, $3 FROM users, unflushed WHERE id = $1 ON CONFLICT DO NOTHING RETURNING 1) "
    "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at, "
    "EXISTS (SELECT 1 FROM marked) FROM users WHERE id = $1";
// A login on another connection may have forgotten it first: then nothing is written.
const char* const FORGET_SEALED_TOKEN =
    "WITH unflushed AS (SELECT set_config('synchronous_commit', 'off', true)) "
    "UPDATE registrations SET sealed_token = NULL FROM unflushed "
    "WHERE user_id = $1 AND sealed_token IS NOT NULL";

// A row of SELECT_USERS.
UserRecord Row(const pqxx::row& p_row) {
    UserRecord user;
    user.id = p_row[0].as<std::int64_t>();
    user.tokenHash = p_row[1].as<std::string>();
    user.platform = p_row[2].as<std::string>();
    user.deviceId = p_row[3].as<std::string>();
    user.language = p_row[4].as<std::string>();
    user.appVersion = p_row[5].as<std::string>();
    user.registeredAt = p_row[6].as<std::string>();
    return user;
}

Registration Found(const pqxx::row& p_row) {
    Registration registration;
    registration.userId = p_row[0].as<std::int64_t>();
    registration.sealedToken = p_row[1].is_null() ? std::string() : p_row[1].as<std::string>();
    return registration;
}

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

// Defaulted here, where Link is a complete type; unique_ptr cannot delete a type that is only
// declared.
PostgresStore::~PostgresStore() = default;

PostgresStore::Link& PostgresStore::Connection() {
    if (!_connection || !_connection->connection.is_open()) {
        _connection.reset();
        try {
            // Held locally until the SET below has succeeded, so _connection never refers to a
            // session without the statement time-out.
            auto connection = std::make_unique<Link>(_url);
            pqxx::nontransaction setup(connection->connection);
            // In milliseconds, for the whole session. A statement cancelled after 5 s fails with
            // SQLSTATE 57014, which Passing() accepts, so callers see StoreUnavailable.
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
                    // Read again inside each transaction, since another server may have migrated
                    // meanwhile; an empty table gives 0. Only the highest version counts: with 3
                    // recorded, a migration numbered 2 is skipped.
                    const auto version =
                        work.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
                    if (version >= migration.version) {
                        continue;
                    }
                    for (const auto& sql : migration.statements) {
                        if (sql.find("$1") != std::string::npos) {
                            // A statement that contains $1 receives the current time in Unix
                            // seconds.
                            work.exec_params(sql, UnixNow());
                        } else {
                            work.exec(sql);
                        }
                    }
                    // The version is the primary key, so a second server recording the same one
                    // fails here and its schema changes roll back too.
                    work.exec_params("INSERT INTO schema_version (version) VALUES ($1)", migration.version);
                    work.commit();
                }
                return 0;
            });
            return;
        } catch (const std::exception&) {
            // The waits are 100, 200, 300 and 400 ms. The fifth failure, whatever its kind, leaves
            // the constructor as an exception.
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
        // Throws unless exactly one row comes back, so row[0] exists. p_user.id is ignored.
        const auto row = work.exec_params1(ADD_USER, p_user.tokenHash, p_user.platform, p_user.deviceId,
                                           p_user.language, p_user.appVersion, p_user.registeredAt);
        return row[0].as<std::int64_t>();
    });
}

Registration PostgresStore::Register(const UserRecord& p_user, const std::string& p_signature,
                                     const std::string& p_sealedToken) {
    return Run([&](pqxx::connection& p_connection) {
        {
            pqxx::work work(p_connection);
            const auto found = work.exec_params(FIND_REGISTRATION, p_signature);
            if (!found.empty()) {
                return Found(found[0]);
            }
            Registration registration;
            registration.userId =
                work.exec_params1(ADD_USER, p_user.tokenHash, p_user.platform, p_user.deviceId,
                                  p_user.language, p_user.appVersion, p_user.registeredAt)[0]
                    .as<std::int64_t>();
            // The same request on another connection: the second one waits for the first to
            // end, inserts nothing, and rolls its user back.
            if (work.exec_params(
                        "INSERT INTO registrations (signature, user_id, sealed_token) VALUES ($1, $2, $3) "
                        "ON CONFLICT (signature) DO NOTHING",
                        p_signature, registration.userId, p_sealedToken)
                    .affected_rows() == 1) {
                work.commit();
                registration.created = true;
                registration.sealedToken = p_sealedToken;
                return registration;
            }
        }
        pqxx::nontransaction work(p_connection);
        return Found(work.exec_params1(FIND_REGISTRATION, p_signature));
    });
}

void PostgresStore::ForgetSealedToken(std::int64_t p_userId) {
    Run([&](pqxx::connection& p_connection) {
        // A sealed token kept longer only serves a resend: no flush awaited.
        pqxx::nontransaction work(p_connection);
        work.exec_params(FORGET_SEALED_TOKEN, p_userId);
        return 0;
    });
}

std::optional<UserRecord> PostgresStore::FindUser(std::int64_t p_id) {
    return Run([&](pqxx::connection& p_connection) -> std::optional<UserRecord> {
        pqxx::nontransaction work(p_connection);
        const auto rows = work.exec_params(FIND_USER, p_id);
        if (rows.empty()) {
            return std::nullopt;
        }
        UserRecord user = Row(rows[0]);
        user.sealedTokenKept = rows[0][7].as<bool>();
        return user;
    });
}

bool PostgresStore::MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) {
    return Run([&](pqxx::connection& p_connection) {
        // As in the SQLite store, the record reaches the disk with the next flush rather than
        // each one waiting for its own.
        pqxx::nontransaction work(p_connection);
        // True only for the call that inserted the row. The database decides in one statement, so
        // two servers given the same request cannot both see true.
        return work.exec_params(MARK_ANSWERED, p_userId, p_signature, p_now).affected_rows() == 1;
    });
}

std::optional<Reloaded> PostgresStore::ReloadUser(std::int64_t p_userId, const std::string& p_signature,
                                                  std::int64_t p_now) {
    return Run([&](pqxx::connection& p_connection) -> std::optional<Reloaded> {
        pqxx::nontransaction work(p_connection);
        const auto rows = work.exec_params(RELOAD_USER, p_userId, p_signature, p_now);
        if (rows.empty()) {
            return std::nullopt;
        }
        return Reloaded{Row(rows[0]), rows[0][7].as<bool>()};
    });
}

std::int64_t PostgresStore::PruneAnswered(std::int64_t p_before) {
    return Run([&](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        // Strictly older: a row answered exactly at p_before stays. Once a row is gone, its
        // signature counts as new again.
        return static_cast<std::int64_t>(
            work.exec_params("DELETE FROM answered WHERE answered_at < $1", p_before).affected_rows());
    });
}

std::vector<UserRecord> PostgresStore::ListUsers() {
    return Run([](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        std::vector<UserRecord> users;
        for (const auto& row : work.exec(SELECT_USERS + "ORDER BY id")) {
            users.push_back(Row(row));
        }
        return users;
    });
}

void PostgresStore::Ping() {
    // Goes through Run(), so it also reconnects after a lost connection; failure shows as an
    // exception, not a return value.
    Run([](pqxx::connection& p_connection) {
        pqxx::nontransaction work(p_connection);
        work.exec("SELECT 1");
        return 0;
    });
}

} // namespace devserver

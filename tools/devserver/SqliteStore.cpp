#include "SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include "Migrations.h"

namespace devserver {
namespace {

using StatementCache = std::unordered_map<std::string, sqlite3_stmt*>;

// Lock waits and I/O faults pass; everything else is a fault of the request or the schema.
[[noreturn]] void Fail(sqlite3* p_db, int p_result) {
    const std::string message = std::string("SqliteStore: ") + sqlite3_errmsg(p_db);
    switch (p_result & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        throw StoreUnavailable(message);
    default:
        throw std::runtime_error(message);
    }
}

class Statement {
public:
    // One use of a statement from p_cache: prepared on its first use, kept for the next ones
    // (parsing costs more than running these). Without a cache, prepared for this use alone.
    Statement(sqlite3* p_db, const std::string& p_sql, StatementCache* p_cache = nullptr)
        : _db(p_db), _cached(p_cache != nullptr) {
        if (p_cache == nullptr) {
            Prepare(p_sql, 0);
            return;
        }
        const auto found = p_cache->find(p_sql);
        if (found != p_cache->end()) {
            _statement = found->second;
            return;
        }
        Prepare(p_sql, SQLITE_PREPARE_PERSISTENT);
        p_cache->emplace(p_sql, _statement);
    }
    ~Statement() {
        if (_cached) {
            // Reset at once: a read left open would hold back the log's checkpoints.
            sqlite3_reset(_statement);
            sqlite3_clear_bindings(_statement);
        } else {
            sqlite3_finalize(_statement);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are written $1, $2, ... in the SQL, in order, as PostgreSQL wants them.
    void Bind(int p_index, const std::string& p_text) {
        Check(sqlite3_bind_text(_statement, p_index, p_text.c_str(), static_cast<int>(p_text.size()),
                                SQLITE_TRANSIENT));
    }
    void Bind(int p_index, std::int64_t p_value) { Check(sqlite3_bind_int64(_statement, p_index, p_value)); }
    int ParameterCount() const { return sqlite3_bind_parameter_count(_statement); }

    // True while a row is available.
    bool Step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            Fail(_db, result);
        }
        return false;
    }

    std::string Text(int p_column) {
        const auto* text = sqlite3_column_text(_statement, p_column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(_statement, p_column)))
                    : std::string();
    }
    std::int64_t Int(int p_column) { return sqlite3_column_int64(_statement, p_column); }

private:
    void Prepare(const std::string& p_sql, unsigned p_flags) {
        const int result = sqlite3_prepare_v3(_db, p_sql.c_str(), -1, p_flags, &_statement, nullptr);
        if (result != SQLITE_OK) {
            Fail(_db, result);
        }
    }
    void Check(int p_result) {
        if (p_result != SQLITE_OK) {
            Fail(_db, p_result);
        }
    }

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
    bool _cached;
};

const std::string SELECT_USERS =
    "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at FROM users ";

const std::string FIND_USER =
    "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at, "
    "EXISTS (SELECT 1 FROM registrations WHERE user_id = users.id AND sealed_token IS NOT NULL) "
    "FROM users WHERE id = $1";

const std::string MARK_ANSWERED =
    "INSERT INTO answered (user_id, signature, answered_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";

// A row of SELECT_USERS.
UserRecord Row(Statement& p_select) {
    UserRecord user;
    user.id = p_select.Int(0);
    user.tokenHash = p_select.Text(1);
    user.platform = p_select.Text(2);
    user.deviceId = p_select.Text(3);
    user.language = p_select.Text(4);
    user.appVersion = p_select.Text(5);
    user.registeredAt = p_select.Text(6);
    return user;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

SqliteStore::SqliteStore(const std::filesystem::path& p_file, std::shared_ptr<Group> p_group)
    : _group(p_group ? std::move(p_group) : std::make_shared<Group>()) {
    if (sqlite3_open_v2(p_file.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw StoreUnavailable("SqliteStore: cannot open " + p_file.string() + ": " + message);
    }
    try {
        // Lock waits are short: the pool retries until the request's own time-out.
        sqlite3_busy_handler(_db, &SqliteStore::WaitForLock, this);
        Execute("PRAGMA journal_mode=WAL");
        // Commits are flushed only where a promise needs it (registrations, see BeginGroup); the
        // rest reach the disk with the next flush or checkpoint.
        Execute("PRAGMA synchronous=NORMAL");
        Execute("PRAGMA foreign_keys=ON");
        Migrate();
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

int SqliteStore::WaitForLock(void* p_store, int p_tries) {
    // Another process holds the file's lock for one commit, a flush at most: poll often rather
    // than with SQLite's own waits, which grow to 100 ms.
    constexpr auto LIMIT = std::chrono::milliseconds(250);
    auto& since = static_cast<SqliteStore*>(p_store)->_busySince;
    const auto now = std::chrono::steady_clock::now();
    if (p_tries == 0) {
        since = now;
    } else if (now - since >= LIMIT) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::min(2000, 100 * (p_tries + 1))));
    return 1;
}

SqliteStore::~SqliteStore() {
    for (const auto& [sql, statement] : _statements) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(_db);
}

void SqliteStore::Execute(const char* p_sql) {
    Statement statement(_db, p_sql, &_statements);
    while (statement.Step()) {
    }
}

int SqliteStore::SchemaVersion() {
    Statement select(_db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    select.Step();
    return static_cast<int>(select.Int(0));
}

void SqliteStore::Migrate() {
    Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)");
    for (const auto& migration : Migrations(Dialect::sqlite)) {
        // An immediate transaction holds the write lock, so two servers starting together take
        // turns and the second one sees the first one's version.
        Execute("BEGIN IMMEDIATE");
        try {
            if (SchemaVersion() < migration.version) {
                for (const auto& sql : migration.statements) {
                    Statement statement(_db, sql);
                    if (statement.ParameterCount() == 1) {
                        statement.Bind(1, UnixNow());
                    }
                    while (statement.Step()) {
                    }
                }
                Statement record(_db, "INSERT INTO schema_version (version) VALUES ($1)");
                record.Bind(1, static_cast<std::int64_t>(migration.version));
                record.Step();
            }
            Execute("COMMIT");
        } catch (...) {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

std::int64_t SqliteStore::AddUser(const UserRecord& p_user) {
    Statement insert(_db,
                     "INSERT INTO users (token_sha256, platform, device_id, language, app_version, "
                     "registered_at) VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                     &_statements);
    insert.Bind(1, p_user.tokenHash);
    insert.Bind(2, p_user.platform);
    insert.Bind(3, p_user.deviceId);
    insert.Bind(4, p_user.language);
    insert.Bind(5, p_user.appVersion);
    insert.Bind(6, p_user.registeredAt);
    if (!insert.Step()) {
        throw std::runtime_error("SqliteStore: no id for the new user");
    }
    const std::int64_t id = insert.Int(0);
    while (insert.Step()) {
    }
    return id;
}

Registration SqliteStore::Register(const UserRecord& p_user, const std::string& p_signature,
                                   const std::string& p_sealedToken) {
    Registration registration;
    // The group's transaction holds the write lock from the start: a resend on another
    // connection or process waits and then finds this one.
    _group->Run(*this, [&](SqliteStore& p_store) {
        Statement select(p_store._db, "SELECT user_id, sealed_token FROM registrations WHERE signature = $1",
                         &p_store._statements);
        select.Bind(1, p_signature);
        if (select.Step()) {
            registration.userId = select.Int(0);
            registration.sealedToken = select.Text(1);
            return;
        }
        registration.userId = p_store.AddUser(p_user);
        registration.created = true;
        registration.sealedToken = p_sealedToken;
        Statement insert(p_store._db,
                         "INSERT INTO registrations (signature, user_id, sealed_token) VALUES ($1, $2, $3)",
                         &p_store._statements);
        insert.Bind(1, p_signature);
        insert.Bind(2, registration.userId);
        insert.Bind(3, p_sealedToken);
        insert.Step();
    });
    return registration;
}

void SqliteStore::BeginGroup(bool p_durable) {
    // In WAL mode FULL flushes the log at this commit, and with it every commit before it.
    if (p_durable) {
        Execute("PRAGMA synchronous=FULL");
    }
    try {
        Execute("BEGIN IMMEDIATE");
    } catch (...) {
        Execute("PRAGMA synchronous=NORMAL");
        throw;
    }
}

void SqliteStore::Savepoint() {
    Execute("SAVEPOINT one_write");
}

void SqliteStore::ReleaseSavepoint() {
    Execute("RELEASE one_write");
}

void SqliteStore::RollbackToSavepoint() {
    Execute("ROLLBACK TO one_write");
}

void SqliteStore::EndGroup() {
    Execute("COMMIT");
    Execute("PRAGMA synchronous=NORMAL");
}

void SqliteStore::AbandonGroup() {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
}

void SqliteStore::ForgetSealedToken(std::int64_t p_userId) {
    // A login on another connection may have forgotten it first, and a read takes no write lock. The read
    // ends before the write begins: an open read would pin an older snapshot of the log.
    {
        Statement select(_db, "SELECT 1 FROM registrations WHERE user_id = $1 AND sealed_token IS NOT NULL",
                         &_statements);
        select.Bind(1, p_userId);
        if (!select.Step()) {
            return;
        }
    }
    _group->Run(
        *this,
        [p_userId](SqliteStore& p_store) {
            Statement update(p_store._db, "UPDATE registrations SET sealed_token = NULL WHERE user_id = $1",
                             &p_store._statements);
            update.Bind(1, p_userId);
            update.Step();
        },
        false);
}

std::optional<UserRecord> SqliteStore::FindUser(std::int64_t p_id) {
    Statement select(_db, FIND_USER, &_statements);
    select.Bind(1, p_id);
    if (!select.Step()) {
        return std::nullopt;
    }
    UserRecord user = Row(select);
    user.sealedTokenKept = select.Int(7) != 0;
    return user;
}

bool SqliteStore::MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) {
    bool inserted = false;
    _group->Run(
        *this,
        [&](SqliteStore& p_store) {
            Statement insert(p_store._db, MARK_ANSWERED, &p_store._statements);
            insert.Bind(1, p_userId);
            insert.Bind(2, p_signature);
            insert.Bind(3, p_now);
            insert.Step();
            inserted = sqlite3_changes(p_store._db) == 1;
        },
        false);
    return inserted;
}

std::optional<Reloaded> SqliteStore::ReloadUser(std::int64_t p_userId, const std::string& p_signature,
                                                std::int64_t p_now) {
    std::optional<Reloaded> reloaded;
    // The read shares the record's transaction: one transaction instead of two.
    _group->Run(
        *this,
        [&](SqliteStore& p_store) {
            Reloaded found;
            {
                Statement select(p_store._db, SELECT_USERS + "WHERE id = $1", &p_store._statements);
                select.Bind(1, p_userId);
                if (!select.Step()) {
                    return;
                }
                found.user = Row(select);
            }
            Statement insert(p_store._db, MARK_ANSWERED, &p_store._statements);
            insert.Bind(1, p_userId);
            insert.Bind(2, p_signature);
            insert.Bind(3, p_now);
            insert.Step();
            found.first = sqlite3_changes(p_store._db) == 1;
            reloaded = std::move(found);
        },
        false);
    return reloaded;
}

std::int64_t SqliteStore::PruneAnswered(std::int64_t p_before) {
    Statement remove(_db, "DELETE FROM answered WHERE answered_at < $1");
    remove.Bind(1, p_before);
    remove.Step();
    return sqlite3_changes(_db);
}

std::vector<UserRecord> SqliteStore::ListUsers() {
    Statement select(_db, SELECT_USERS + "ORDER BY id");
    std::vector<UserRecord> users;
    while (select.Step()) {
        users.push_back(Row(select));
    }
    return users;
}

void SqliteStore::Ping() {
    Execute("SELECT 1");
}

} // namespace devserver

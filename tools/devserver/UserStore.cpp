#include "UserStore.h"

#include <sqlite3.h>

#include <stdexcept>

namespace devserver {
namespace {

class Statement {
public:
    Statement(sqlite3* p_db, const char* p_sql) : _db(p_db) {
        if (sqlite3_prepare_v2(p_db, p_sql, -1, &_statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("UserStore: ") + sqlite3_errmsg(p_db));
        }
    }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int p_index, const std::string& p_text) {
        Check(sqlite3_bind_text(_statement, p_index, p_text.c_str(), static_cast<int>(p_text.size()),
                                SQLITE_TRANSIENT));
    }
    void Bind(int p_index, std::int64_t p_value) { Check(sqlite3_bind_int64(_statement, p_index, p_value)); }

    // True while a row is available.
    bool Step() {
        const int result = sqlite3_step(_statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            throw std::runtime_error(std::string("UserStore: ") + sqlite3_errmsg(_db));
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
    void Check(int p_result) {
        if (p_result != SQLITE_OK) {
            throw std::runtime_error(std::string("UserStore: ") + sqlite3_errmsg(_db));
        }
    }

    sqlite3* _db;
    sqlite3_stmt* _statement = nullptr;
};

} // namespace

UserStore::UserStore(const std::filesystem::path& p_file) {
    if (sqlite3_open_v2(p_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw std::runtime_error("UserStore: cannot open " + p_file.string() + ": " + message);
    }
    sqlite3_busy_timeout(_db, 2000);
    Execute("CREATE TABLE IF NOT EXISTS users ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " token_sha256 TEXT NOT NULL,"
            " platform TEXT NOT NULL,"
            " device_id TEXT NOT NULL,"
            " language TEXT NOT NULL,"
            " app_version TEXT NOT NULL,"
            " registered_at TEXT NOT NULL)");
    Execute("CREATE TABLE IF NOT EXISTS answered ("
            " user_id INTEGER NOT NULL REFERENCES users(id),"
            " signature TEXT NOT NULL,"
            " PRIMARY KEY (user_id, signature))");
}

UserStore::~UserStore() {
    sqlite3_close(_db);
}

void UserStore::Execute(const char* p_sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, p_sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("UserStore: " + message);
    }
}

std::int64_t UserStore::AddUser(const UserRecord& p_user) {
    Statement insert(_db, "INSERT INTO users (token_sha256, platform, device_id, language, app_version, "
                          "registered_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.Bind(1, p_user.tokenHash);
    insert.Bind(2, p_user.platform);
    insert.Bind(3, p_user.deviceId);
    insert.Bind(4, p_user.language);
    insert.Bind(5, p_user.appVersion);
    insert.Bind(6, p_user.registeredAt);
    insert.Step();
    return sqlite3_last_insert_rowid(_db);
}

std::optional<UserRecord> UserStore::FindUser(std::int64_t p_id) {
    Statement select(_db,
                     "SELECT id, token_sha256, platform, device_id, language, app_version, registered_at "
                     "FROM users WHERE id = ?1");
    select.Bind(1, p_id);
    if (!select.Step()) {
        return std::nullopt;
    }
    UserRecord user;
    user.id = select.Int(0);
    user.tokenHash = select.Text(1);
    user.platform = select.Text(2);
    user.deviceId = select.Text(3);
    user.language = select.Text(4);
    user.appVersion = select.Text(5);
    user.registeredAt = select.Text(6);
    return user;
}

bool UserStore::MarkAnswered(std::int64_t p_userId, const std::string& p_signature) {
    Statement insert(_db, "INSERT OR IGNORE INTO answered (user_id, signature) VALUES (?1, ?2)");
    insert.Bind(1, p_userId);
    insert.Bind(2, p_signature);
    insert.Step();
    return sqlite3_changes(_db) == 1;
}

} // namespace devserver

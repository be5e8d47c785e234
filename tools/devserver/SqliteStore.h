#pragma once

#include <filesystem>

#include "Store.h"

struct sqlite3;

namespace devserver {

// The store in one SQLite file (write-ahead log, so several connections and processes share it).
class SqliteStore final : public Store {
public:
    // Opens or creates the file and brings its schema up to date.
    explicit SqliteStore(const std::filesystem::path& p_file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int64_t AddUser(const UserRecord& p_user) override;
    Registration Register(const UserRecord& p_user, const std::string& p_signature,
                          const std::string& p_sealedToken) override;
    void ForgetSealedToken(std::int64_t p_userId) override;
    std::optional<UserRecord> FindUser(std::int64_t p_id) override;
    bool MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) override;
    std::int64_t PruneAnswered(std::int64_t p_before) override;
    std::vector<UserRecord> ListUsers() override;
    void Ping() override;

    // The schema version the file holds.
    int SchemaVersion();

private:
    void Execute(const char* p_sql);
    void Migrate();

    sqlite3* _db = nullptr;
};

} // namespace devserver

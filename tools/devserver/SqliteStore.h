#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "CommitGroup.h"
#include "Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace devserver {

// The store in one SQLite file (write-ahead log, so several connections and processes share it).
// A registration is answered only once it is flushed to disk; registrations made together on
// connections that share a commit group share one flush. Every other write goes through the
// same group, unflushed unless a registration shares its transaction.
class SqliteStore final : public Store {
public:
    using Group = CommitGroup<SqliteStore>;

    // Opens or creates the file and brings its schema up to date. Connections to the same file
    // in one process share p_group; without one, this connection commits on its own.
    explicit SqliteStore(const std::filesystem::path& p_file, std::shared_ptr<Group> p_group = nullptr);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int64_t AddUser(const UserRecord& p_user) override;
    Registration Register(const UserRecord& p_user, const std::string& p_signature,
                          const std::string& p_sealedToken) override;
    void ForgetSealedToken(std::int64_t p_userId) override;
    std::optional<UserRecord> FindUser(std::int64_t p_id) override;
    bool MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) override;
    std::optional<Reloaded> ReloadUser(std::int64_t p_userId, const std::string& p_signature,
                                       std::int64_t p_now) override;
    std::int64_t PruneAnswered(std::int64_t p_before) override;
    std::vector<UserRecord> ListUsers() override;
    void Ping() override;

    // The schema version the file holds.
    int SchemaVersion();

private:
    friend Group;
    void BeginGroup(bool p_durable);
    void Savepoint();
    void ReleaseSavepoint();
    void RollbackToSavepoint();
    void EndGroup();
    void AbandonGroup();

    void Execute(const char* p_sql);
    // SQLite's busy handler: short waits for a lock held by another process.
    static int WaitForLock(void* p_store, int p_tries);
    void Migrate();

    sqlite3* _db = nullptr;
    std::chrono::steady_clock::time_point _busySince;
    // Statements of the request paths, prepared once per connection.
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
    std::shared_ptr<Group> _group;
};

} // namespace devserver

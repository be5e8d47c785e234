#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;

namespace devserver {

struct UserRecord {
    std::int64_t id = 0;
    std::string tokenHash; // SHA-256 of the access token, hex; the token itself is never stored
    std::string platform;
    std::string deviceId;
    std::string language;
    std::string appVersion;
    std::string registeredAt; // UTC, "yyyy-MM-dd HH:mm:ss"
};

// The development server's users in one SQLite file. Every statement binds its values.
// Errors throw std::runtime_error with SQLite's message.
class UserStore {
public:
    explicit UserStore(const std::filesystem::path& p_file);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Stores a new user and returns its id (1, 2, ...).
    std::int64_t AddUser(const UserRecord& p_user);
    std::optional<UserRecord> FindUser(std::int64_t p_id);
    // Records that the request with this signature was answered for the user; false when it
    // had been answered before.
    bool MarkAnswered(std::int64_t p_userId, const std::string& p_signature);

private:
    void Execute(const char* p_sql);

    sqlite3* _db = nullptr;
};

} // namespace devserver

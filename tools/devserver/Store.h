#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace devserver {

struct UserRecord {
    std::int64_t id = 0;
    std::string tokenHash; // SHA-256 of the access token, hex; the token itself is never stored
    std::string platform;
    std::string deviceId;
    std::string language;
    std::string appVersion;
    std::string registeredAt; // UTC, "yyyy-MM-dd HH:mm:ss"
    // FindUser only: the sealed copy of the token is still kept (the user has not logged in
    // since registering), so a login has something to forget.
    bool sealedTokenKept = false;
};

// What a registration request found in the store.
struct Registration {
    std::int64_t userId = 0;
    bool created = false;    // false: the same request registered this user before
    std::string sealedToken; // see Store::Register; empty once the user has logged in
};

// What a reload found: the user, and whether the request was answered now for the first time.
struct Reloaded {
    UserRecord user;
    bool first = false;
};

// The store cannot be reached or is too busy right now; the request may succeed later.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Users, token digests and the record of answered requests. One object is one connection to
// the store and is used by one thread at a time. Every statement binds its values. Faults of
// the connection throw StoreUnavailable; anything else throws std::runtime_error.
class Store {
public:
    virtual ~Store() = default;

    // Stores a new user and returns its id (1, 2, ...).
    virtual std::int64_t AddUser(const UserRecord& p_user) = 0;
    // Stores a new user together with the request that registered it (its signature) and the
    // token sealed for that request, in one transaction. When the same request registered a
    // user before, nothing is stored and that registration is returned: a resend after a lost
    // answer finds the first account instead of making a second one.
    virtual Registration Register(const UserRecord& p_user, const std::string& p_signature,
                                  const std::string& p_sealedToken) = 0;
    // The user has logged in, so its token arrived: the sealed copy is dropped.
    virtual void ForgetSealedToken(std::int64_t p_userId) = 0;
    // The user with sealedTokenKept, in one statement: a login needs no second one to learn
    // that there is nothing to forget.
    virtual std::optional<UserRecord> FindUser(std::int64_t p_id) = 0;
    // Records that the request with this signature was answered for the user at p_now (Unix
    // seconds); false when it had been answered before.
    virtual bool MarkAnswered(std::int64_t p_userId, const std::string& p_signature, std::int64_t p_now) = 0;
    // FindUser and MarkAnswered in one statement or transaction; nothing is recorded for a
    // user that does not exist.
    virtual std::optional<Reloaded> ReloadUser(std::int64_t p_userId, const std::string& p_signature,
                                               std::int64_t p_now) = 0;
    // Forgets answered requests recorded before p_before (Unix seconds); returns how many.
    virtual std::int64_t PruneAnswered(std::int64_t p_before) = 0;
    // Every user, by id (for checks after a load test).
    virtual std::vector<UserRecord> ListUsers() = 0;
    // A round trip to the store; throws when it cannot be reached.
    virtual void Ping() = 0;
};

// Opens one more connection to the same store.
using StoreFactory = std::function<std::unique_ptr<Store>()>;

// "sqlite:PATH" or "postgresql://..." (also "postgres://"). An empty text is
// "sqlite:<p_dataDir>/users.sqlite3". Throws std::invalid_argument for anything else. The
// factory's first use runs the schema migrations.
StoreFactory MakeStoreFactory(const std::string& p_store, const std::filesystem::path& p_dataDir);

// The store text without a password, for log lines.
std::string DescribeStore(const std::string& p_store);

} // namespace devserver

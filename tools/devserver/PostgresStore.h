#pragma once

#include <memory>
#include <string>

#include "Store.h"

namespace devserver {

// The store in a PostgreSQL database (or anything speaking its protocol with the same SQL).
// Connects lazily and again after a lost connection, so a store that comes back is used again.
class PostgresStore final : public Store {
public:
    // Connects and brings the schema up to date. p_url: "postgresql://user@host:port/db?...".
    explicit PostgresStore(std::string p_url);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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

private:
    struct Link; // the library's connection
    Link& Connection();
    void Migrate();
    template <typename Work>
    auto Run(Work&& p_work);

    std::string _url;
    std::unique_ptr<Link> _connection;
};

} // namespace devserver

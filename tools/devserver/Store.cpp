#include "Store.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace devserver {
namespace {

bool StartsWith(const std::string& p_text, const char* p_prefix) {
    return p_text.rfind(p_prefix, 0) == 0;
}

} // namespace

StoreFactory MakeStoreFactory(const std::string& p_store, const std::filesystem::path& p_dataDir) {
    if (p_store.empty() || StartsWith(p_store, "sqlite:")) {
        const std::filesystem::path file =
            p_store.empty() ? p_dataDir / "users.sqlite3" : std::filesystem::path(p_store.substr(7));
        if (file.empty()) {
            throw std::invalid_argument(
                "--store sqlite: needs a file name, e.g. sqlite:/var/lib/fivefold/users.sqlite3");
        }
        // The process's connections to the file share their durable commits.
        auto group = std::make_shared<SqliteStore::Group>();
        return [file, group] { return std::make_unique<SqliteStore>(file, group); };
    }
    if (StartsWith(p_store, "postgresql://") || StartsWith(p_store, "postgres://")) {
        return [p_store] { return std::make_unique<PostgresStore>(p_store); };
    }
    throw std::invalid_argument("--store takes sqlite:PATH or postgresql://..., not \"" +
                                DescribeStore(p_store) + "\"");
}

std::string DescribeStore(const std::string& p_store) {
    // postgresql://user:password@host/... loses the password; "password=" in the query too.
    std::string text = p_store;
    const auto scheme = text.find("://");
    if (scheme != std::string::npos) {
        const auto at = text.find('@', scheme + 3);
        const auto colon = text.find(':', scheme + 3);
        if (at != std::string::npos && colon != std::string::npos && colon < at) {
            text.replace(colon + 1, at - colon - 1, "***");
        }
    }
    const auto password = text.find("password=");
    if (password != std::string::npos) {
        const auto end = text.find('&', password);
        text.replace(password + 9, end == std::string::npos ? std::string::npos : end - password - 9, "***");
    }
    return text;
}

} // namespace devserver

/*
 * Fills an OpenSSL context's certificate store with the system's trust anchors and lets another
 * thread delay that work. Hold() and Release() flip one process-wide flag under a mutex;
 * UseSystem() waits for it to clear, then chooses between a lookup in hashed folders and OpenSSL's
 * default paths.
 */
#include "platform/net/TrustStore.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace engine {
namespace {
// Takes the oldest queued OpenSSL error as text, then empties the queue so that leftovers are not
// blamed on a later call.
std::string LastError() {
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    return text;
}

// Once this has passed, UseSystem() goes on even if the gate is still held.
constexpr auto LONGEST_HOLD = std::chrono::seconds(3);

struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

Gate& G() {
    // NOTE: never destroyed; a network thread may still wait on it during the exit sequence.
    static auto* gate = new Gate;
    return *gate;
}

// True when one of the folders of a ':'-separated list exists.
bool AnyFolder(std::string_view p_list) {
    // The list "/a::/b" yields "/a", an empty piece that is skipped, and "/b".
    while (!p_list.empty()) {
        const std::size_t colon = p_list.find(':');
        const std::string folder(p_list.substr(0, colon));
        std::error_code ec;
        if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
            return true;
        }
        p_list = colon == std::string_view::npos ? std::string_view() : p_list.substr(colon + 1);
    }
    return false;
}
} // namespace

void TrustStore::Hold() {
    std::lock_guard lock(G().mutex);
    G().held = true;
}

void TrustStore::Release() {
    {
        std::lock_guard lock(G().mutex);
        G().held = false;
    }
    G().released.notify_all();
}

bool TrustStore::UseSystem(SSL_CTX* p_context, std::string& p_error) {
    {
        std::unique_lock lock(G().mutex);
        // The condition is tested before sleeping, so a gate that is not held costs no wait.
        G().released.wait_for(lock, LONGEST_HOLD, [] { return !G().held; });
    }
    const char* dirSetting = std::getenv(X509_get_default_cert_dir_env());
    const char* folders = dirSetting != nullptr ? dirSetting : X509_get_default_cert_dir();
    const char* bundle = std::getenv(X509_get_default_cert_file_env());
    X509_STORE* store = SSL_CTX_get_cert_store(p_context);
    if (store == nullptr) {
        p_error = "cannot read the system trust store: no certificate store";
        return false;
    }
    if (!AnyFolder(folders)) {
        if (SSL_CTX_set_default_verify_paths(p_context) != 1) {
            p_error = "cannot read the system trust store: " + LastError();
            return false;
        }
        return true;
    }
    // Folder lookup finds certificates by subject hash during verification, so nothing is parsed
    // here.
    X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    if (lookup == nullptr || X509_LOOKUP_add_dir(lookup, folders, X509_FILETYPE_PEM) != 1) {
        p_error = "cannot read the system trust store: " + LastError();
        return false;
    }
    if (bundle != nullptr && *bundle != '\0' && X509_STORE_load_file(store, bundle) != 1) {
        p_error = "cannot read the system trust store " + std::string(bundle) + ": " + LastError();
        return false;
    }
    return true;
}

} // namespace engine

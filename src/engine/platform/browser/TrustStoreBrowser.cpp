#include "platform/net/TrustStore.h"

namespace engine {

// TLS and its trust are the browser's: no context of ours is ever set up.
bool TrustStore::UseSystem(SSL_CTX* /*p_context*/, std::string& p_error) {
    p_error = "TrustStore::UseSystem(): the browser verifies its own connections";
    return false;
}

void TrustStore::Hold() {}

void TrustStore::Release() {}

} // namespace engine

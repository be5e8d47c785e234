#include "platform/net/TlsClientContext.h"

#include <openssl/ssl.h>

#include "platform/net/TrustStore.h"

namespace engine {

std::shared_ptr<boost::asio::ssl::context> NewTlsClientContext(const std::string& p_caFile,
                                                               std::string& p_error) {
    namespace ssl = boost::asio::ssl;
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    // Offered in this order, whatever the system's settings prefer: X25519 costs a fraction of
    // the others on both ends, and a server that picks it needs no second round trip.
    if (SSL_CTX_set1_groups_list(context->native_handle(), TLS_KEY_EXCHANGE_GROUPS) != 1) {
        p_error = "cannot set the TLS key exchange groups";
        return nullptr;
    }
    context->set_verify_mode(ssl::verify_peer);
    if (!TrustStore::UseSystem(context->native_handle(), p_error)) {
        return nullptr;
    }
    if (!p_caFile.empty()) {
        boost::system::error_code ec;
        context->load_verify_file(p_caFile, ec);
        if (ec) {
            p_error = "cannot load the CA file " + p_caFile + ": " + ec.message();
            return nullptr;
        }
    }
    return context;
}

} // namespace engine

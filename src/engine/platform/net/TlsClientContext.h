#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace engine {

// Key exchange groups the game offers, fastest first; the system's other TLS settings stay.
inline constexpr const char* TLS_KEY_EXCHANGE_GROUPS = "X25519:P-256:P-384";

// A TLS 1.2+ client context that checks the peer against the system store and, when
// p_caFile is not empty, that file too. Nothing, with a reason in p_error, when either
// cannot be read. A stream copies its context's settings when it is made, so callers share
// a context only once it is complete.
std::shared_ptr<boost::asio::ssl::context> NewTlsClientContext(const std::string& p_caFile,
                                                               std::string& p_error);

} // namespace engine

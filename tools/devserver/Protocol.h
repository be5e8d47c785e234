#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "UserStore.h"

namespace devserver {

// What the server knows about one connection.
struct ConnectionState {
    std::optional<std::int64_t> authedUserId;
};

// Answers one request envelope with one response text. Pure request handling, without the
// network, so it can be tested on its own.
class Protocol {
public:
    using Log = std::function<void(const std::string&)>;

    Protocol(UserStore& p_store, std::string p_secret, Log p_log);

    std::string Handle(const std::string& p_text, ConnectionState& p_connection);

    // True when p_text ends with a "request_signature" member whose value is the SHA-1 of the
    // text before it (closed with "}") followed by the secret.
    bool SignatureIsValid(const std::string& p_text, std::string& p_signature) const;

    static std::string Sha1Hex(const std::string& p_bytes);
    static std::string Sha256Hex(const std::string& p_bytes);

private:
    UserStore& _store;
    std::string _secret;
    Log _log;
};

} // namespace devserver

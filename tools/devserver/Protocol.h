#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Store.h"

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

    // p_store answers Handle() without a store of its own; it may be null when every call names one.
    Protocol(Store* p_store, std::string p_secret, Log p_log);
    Protocol(Store& p_store, std::string p_secret, Log p_log)
        : Protocol(&p_store, std::move(p_secret), std::move(p_log)) {}

    std::string Handle(const std::string& p_text, ConnectionState& p_connection);
    // Safe to call from several threads at once, each with its own store connection.
    std::string Handle(const std::string& p_text, ConnectionState& p_connection, Store& p_store) const;

    // True when p_text ends with a "request_signature" member whose value is the SHA-1 of the
    // text before it (closed with "}") followed by the secret.
    bool SignatureIsValid(const std::string& p_text, std::string& p_signature) const;

    // The answer when the store did not answer in time. The error name is none the game knows,
    // so the game connects again and tries once more instead of giving up on its request.
    static std::string BusyAnswer(const std::string& p_text);

    // A new account's token (64 hex digits) kept for a resend of the request that registered
    // it: XOR with a SHA-256 of the whole request text, which the store does not keep.
    // Applied twice it gives the token back.
    static std::string SealToken(const std::string& p_token, const std::string& p_request);

    static std::string Sha1Hex(const std::string& p_bytes);
    static std::string Sha256Hex(const std::string& p_bytes);

private:
    Store* _store;
    std::string _secret;
    Log _log;
};

} // namespace devserver

/*
 * Turns one signed JSON request text into one JSON answer text, reaching user data through a
 * Store. Handle() checks in a fixed order: nesting depth, parsing, duplicate keys, signature, then
 * the endpoint name, so no store call happens before the signature holds. user_auth writes the
 * user id into the caller's ConnectionState and user_reload works only from that id, so a
 * connection has to log in first. Refused requests get an error text, while failures of OpenSSL or
 * the store leave as exceptions, apart from a store outage during the cleanup at login.
 */
#include "Protocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;

// Objects and arrays count together: 16 open levels pass, the 17th is refused.
constexpr std::size_t MAX_DEPTH = 16;

// Equal to the length of a SHA-256 digest, so the key in SealToken() covers each token byte once.
// In hex a token has 64 digits.
constexpr std::size_t TOKEN_BYTES = 32;

// Writes the high half of each byte first, in lower case: 0x0a becomes "0a". SealToken() and
// SignatureIsValid() accept lower-case digits only, so the case matters.
std::string Hex(const unsigned char* p_bytes, std::size_t p_length) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < p_length; ++i) {
        out += HEX[p_bytes[i] >> 4];
        out += HEX[p_bytes[i] & 0xf];
    }
    return out;
}

// The array has room for the longest digest OpenSSL makes; only the first p_length bytes belong to
// the result.
std::array<unsigned char, EVP_MAX_MD_SIZE> Digest(const std::string& p_bytes, const EVP_MD* p_type,
                                                  unsigned int& p_length) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    if (EVP_Digest(p_bytes.data(), p_bytes.size(), digest.data(), &p_length, p_type, nullptr) != 1) {
        throw std::runtime_error("Protocol: digest failed");
    }
    return digest;
}

std::string DigestHex(const std::string& p_bytes, const EVP_MD* p_type) {
    unsigned int length = 0;
    const auto digest = Digest(p_bytes, p_type, length);
    return Hex(digest.data(), length);
}

// Nesting deeper than a request ever needs is refused before parsing.
bool NestingWithin(const std::string& p_text, std::size_t p_limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        const char c = p_text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > p_limit) {
                return false;
            }
        } else if ((c == '}' || c == ']') && depth > 0) {
            // Without the check for zero, a stray closing bracket would wrap the unsigned depth
            // around. Such malformed text passes here and is left to the parser.
            --depth;
        }
    }
    return true;
}

// Gives the id as text whichever way it was sent: "7" and 7 both yield 7. A missing id or one of
// another type becomes "0".
std::string RequestIdText(const Json& p_request) {
    const auto found = p_request.find("request_id");
    if (found == p_request.end()) {
        return "0";
    }
    if (found->is_string()) {
        return found->get<std::string>();
    }
    if (found->is_number_integer()) {
        return found->dump();
    }
    return "0";
}

// gmtime_r fills a local struct instead of a shared static one, which matters because Handle() may
// run on several threads. The text takes 19 characters and its terminator.
std::string UtcNowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Writes compact JSON. Bytes that are not valid UTF-8 are replaced, where the default handler
// would throw and lose the answer.
std::string Dump(const Json& p_json) {
    return p_json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The ordered JSON type keeps insertion order, so these two members come first in each answer and
// callers append theirs after them.
Json Response(const std::string& p_name, const std::string& p_requestId) {
    Json response = Json::object();
    response["response"] = p_name;
    response["request_id"] = p_requestId;
    return response;
}

std::string Error(const std::string& p_requestId, const std::string& p_error) {
    Json response = Response("error", p_requestId);
    response["error"] = p_error;
    return Dump(response);
}

// Returns a pointer into p_request, not a copy, so it holds only while that object lives
// unchanged. Null means the key is missing or its value is no string.
const std::string* StringField(const Json& p_request, const char* p_key) {
    const auto found = p_request.find(p_key);
    return found != p_request.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

} // namespace

Protocol::Protocol(Store* p_store, std::string p_secret, Log p_log)
    : _store(p_store), _secret(std::move(p_secret)), _log(std::move(p_log)) {
    // With no secret the signature would be a plain SHA-1 of the text, which anyone could compute.
    if (_secret.empty()) {
        throw std::invalid_argument("Protocol: the signing secret is empty");
    }
    // Calling an empty std::function throws, so a missing log becomes one that does nothing and
    // callers need no check.
    if (!_log) {
        _log = [](const std::string&) {};
    }
}

// Parses the text only to echo its request id; the signature is not checked and no store is
// touched. Text that is too deep or malformed is answered with id "0".
std::string Protocol::BusyAnswer(const std::string& p_text) {
    Json request;
    try {
        if (NestingWithin(p_text, MAX_DEPTH)) {
            request = Json::parse(p_text, nullptr, false);
        }
    } catch (const Json::exception&) {
        request = Json();
    }
    return Error(request.is_object() ? RequestIdText(request) : "0", "server_busy");
}

std::string Protocol::SealToken(const std::string& p_token, const std::string& p_request) {
    unsigned int length = 0;
    // The fixed prefix makes the key differ from the plain SHA-256 of the request text.
    const auto key = Digest("fivefold sealed token\n" + p_request, EVP_sha256(), length);
    // Checked before the loop because std::stoi would accept other forms or stop early. It also
    // covers a sealed token read back from the store.
    if (p_token.size() != 2 * TOKEN_BYTES ||
        p_token.find_first_not_of("0123456789abcdef") != std::string::npos) {
        throw std::runtime_error("Protocol: a sealed token of the wrong form");
    }
    std::array<unsigned char, TOKEN_BYTES> sealed{};
    for (std::size_t i = 0; i < TOKEN_BYTES; ++i) {
        // Two digits make one byte: "a7" under key byte 0x3c gives 0x9b, and 0x9b under the same
        // key byte gives 0xa7 again.
        const auto byte = static_cast<unsigned char>(std::stoi(p_token.substr(2 * i, 2), nullptr, 16));
        sealed[i] = static_cast<unsigned char>(byte ^ key[i]);
    }
    return Hex(sealed.data(), sealed.size());
}

std::string Protocol::Sha1Hex(const std::string& p_bytes) {
    return DigestHex(p_bytes, EVP_sha1());
}
std::string Protocol::Sha256Hex(const std::string& p_bytes) {
    return DigestHex(p_bytes, EVP_sha256());
}

// Works on the raw text, since writing parsed JSON out again could change spacing or order and
// with them the hash. p_signature may be filled even when the result is false, so use it only
// after true.
bool Protocol::SignatureIsValid(const std::string& p_text, std::string& p_signature) const {
    static const std::string KEY = ",\"request_signature\":\"";
    constexpr std::size_t HEX_LENGTH = 40;
    const std::size_t tail = KEY.size() + HEX_LENGTH + 2; // the key, the digits, the closing quote and brace
    // The size test has to come first: the subtractions after it are unsigned and would wrap on a
    // short text. The tail is 22 + 40 + 2 = 64 characters, so at least 65 are needed.
    if (p_text.size() < tail + 1 || p_text.compare(p_text.size() - 2, 2, "\"}") != 0 ||
        p_text.compare(p_text.size() - tail, KEY.size(), KEY) != 0) {
        return false;
    }
    p_signature = p_text.substr(p_text.size() - HEX_LENGTH - 2, HEX_LENGTH);
    if (p_signature.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    // For {"a":1,"request_signature":"..."} the hashed text is {"a":1} followed by the secret.
    const std::string expected = Sha1Hex(p_text.substr(0, p_text.size() - tail) + "}" + _secret);
    // Compares in a time that does not depend on where the digits differ. Both sides hold 40
    // characters by now.
    return CRYPTO_memcmp(expected.data(), p_signature.data(), HEX_LENGTH) == 0;
}

std::string Protocol::Handle(const std::string& p_text, ConnectionState& p_connection) {
    if (_store == nullptr) {
        throw std::logic_error("Protocol::Handle(): no store");
    }
    return Handle(p_text, p_connection, *_store);
}

// Takes no lock around _log, so the log function must itself cope with calls from several threads.
std::string Protocol::Handle(const std::string& p_text, ConnectionState& p_connection, Store& p_store) const {
    Json request;
    bool duplicateKey = false;
    try {
        if (NestingWithin(p_text, MAX_DEPTH)) {
            // A key twice in one object: which one counts would be the parser's choice, and the
            // signature covers both, so such a request is refused rather than guessed at.
            std::vector<std::vector<std::string>> keys;
            // Keeps one list of keys per open object, so {"a":{"a":1}} passes while {"a":1,"a":2}
            // sets duplicateKey. Returning true keeps each value; the callback only watches.
            const Json::parser_callback_t watch = [&](int, Json::parse_event_t p_event, Json& p_parsed) {
                if (p_event == Json::parse_event_t::object_start) {
                    keys.emplace_back();
                } else if (p_event == Json::parse_event_t::object_end && !keys.empty()) {
                    keys.pop_back();
                } else if (p_event == Json::parse_event_t::key && !keys.empty()) {
                    const std::string& key = p_parsed.get_ref<const std::string&>();
                    auto& seen = keys.back();
                    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                        duplicateKey = true;
                    }
                    seen.push_back(key);
                }
                return true;
            };
            request = Json::parse(p_text, watch, false);
        }
    } catch (const Json::exception&) {
        request = Json();
    }
    // Text nested too deeply was never parsed and left request null; malformed text and other JSON
    // values such as arrays end here too.
    if (!request.is_object()) {
        _log("[DevServer] refused a message that is no JSON object");
        return Error("0", "invalid_value");
    }
    const std::string requestId = RequestIdText(request);
    if (duplicateKey) {
        _log("[DevServer] refused request " + requestId + ": a key appears twice");
        return Error(requestId, "invalid_value");
    }
    std::string signature;
    if (!SignatureIsValid(p_text, signature)) {
        _log("[DevServer] refused request " + requestId + ": bad signature");
        return Error(requestId, "authentication_failure");
    }
    const std::string* endPoint = StringField(request, "request");
    if (endPoint == nullptr) {
        return Error(requestId, "invalid_value");
    }

    if (*endPoint == "user_register") {
        const std::string* platform = StringField(request, "platform");
        const std::string* deviceId = StringField(request, "device_id");
        const std::string* language = StringField(request, "language");
        const std::string* appVersion = StringField(request, "app_version");
        if (!platform || !deviceId || !language || !appVersion) {
            return Error(requestId, "invalid_value");
        }
        std::array<unsigned char, TOKEN_BYTES> random{};
        if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
            throw std::runtime_error("Protocol: no random bytes for a token");
        }
        std::string token = Hex(random.data(), random.size());
        // The id 0 is a placeholder, as the store assigns the real one. The record carries the
        // token's hash, not the token.
        const UserRecord user{0,         Sha256Hex(token), *platform,   *deviceId,
                              *language, *appVersion,      UtcNowText()};
        // The signature identifies the request, so a resend finds the first registration instead
        // of making a second user.
        const Registration registration = p_store.Register(user, signature, SealToken(token, p_text));
        if (registration.created) {
            _log("[DevServer] registered user " + std::to_string(registration.userId));
        } else {
            // The same request again: its first answer was lost on the way.
            if (registration.sealedToken.empty()) {
                _log("[DevServer] request " + requestId + " registered user " +
                     std::to_string(registration.userId) + " before, who has logged in since");
                return Dump(Response("already_processed", requestId));
            }
            // Drops the token just drawn and opens the stored one. The resent text is the same, so
            // it yields the same key and the client gets its first token.
            token = SealToken(registration.sealedToken, p_text);
            _log("[DevServer] answered again the registration of user " +
                 std::to_string(registration.userId));
        }
        Json response = Response("user_register", requestId);
        response["user_id"] = registration.userId;
        response["access_token"] = token;
        return Dump(response);
    }

    if (*endPoint == "user_auth") {
        // Cleared before any check, so a failed login leaves the connection logged out even if it
        // was logged in before.
        p_connection.authedUserId.reset();
        const auto userId = request.find("user_id");
        const std::string* token = StringField(request, "access_token");
        std::optional<UserRecord> user;
        if (userId != request.end() && userId->is_number_integer() && token != nullptr) {
            user = p_store.FindUser(userId->get<std::int64_t>());
        }
        const std::string tokenHash = token ? Sha256Hex(*token) : std::string();
        // The length test keeps CRYPTO_memcmp within both buffers. Malformed fields, an unknown
        // user and a wrong token all get the same answer, so it does not tell which was at fault.
        if (!user || user->tokenHash.size() != tokenHash.size() ||
            CRYPTO_memcmp(user->tokenHash.data(), tokenHash.data(), tokenHash.size()) != 0) {
            _log("[DevServer] authentication refused");
            return Error(requestId, "authentication_failure");
        }
        p_connection.authedUserId = user->id;
        try {
            // A login shows that the client received its token, so the sealed copy has served its
            // purpose. The flag spares later logins the call.
            if (user->sealedTokenKept) {
                p_store.ForgetSealedToken(user->id);
            }
        } catch (const StoreUnavailable&) {
            // Tried again at the next login; a store that takes reads only still lets users in.
        }
        _log("[DevServer] authenticated user " + std::to_string(user->id));
        return Dump(Response("user_auth", requestId));
    }

    if (*endPoint == "user_reload") {
        if (!p_connection.authedUserId) {
            return Error(requestId, "authentication_failure");
        }
        // The user id comes from the connection, not from the request. An empty result means the
        // store found no such user.
        const auto reloaded = p_store.ReloadUser(*p_connection.authedUserId, signature, UnixNow());
        if (!reloaded) {
            return Error(requestId, "authentication_failure");
        }
        // This signature was already recorded for the user, so a repeated request gets no user
        // data.
        if (!reloaded->first) {
            return Dump(Response("already_processed", requestId));
        }
        const UserRecord& user = reloaded->user;
        Json response = Response("user_reload", requestId);
        response["user_id"] = user.id;
        response["platform"] = user.platform;
        response["device_id"] = user.deviceId;
        response["language"] = user.language;
        response["app_version"] = user.appVersion;
        response["registered_at"] = user.registeredAt;
        return Dump(response);
    }

    _log("[DevServer] unknown endpoint in request " + requestId);
    return Error(requestId, "invalid_value");
}

} // namespace devserver

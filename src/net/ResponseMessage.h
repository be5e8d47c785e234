#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "net/E_APIError.h"
#include "net/E_WssEndPoint.h"

namespace Tessory::Networking {

// Reads the keys of a server response that the game acts on. Any value works: what is
// missing or of the wrong kind counts as none, or as request id 0.
class ResponseMessage {
public:
    using Json = nlohmann::ordered_json;

    // Containers nested deeper than this make the text unreadable.
    static constexpr std::size_t MAX_DEPTH = 32;

    // The parsed text, or nothing (with the reason) when it is no JSON at all.
    static std::optional<Json> Parse(std::string_view p_text, std::string* p_error = nullptr);

    // "response" as an endpoint name (exact case).
    static E_WssEndPoint EndPoint(const Json& p_root);
    // "request_id" as a whole number: a JSON number or a string holding one; 0 otherwise.
    static int RequestId(const Json& p_root);
    // A member read as a whole number: a JSON number (truncated) or a string holding one;
    // nothing when missing, of another kind or out of range.
    static std::optional<int> IntMember(const Json& p_root, const char* p_key);
    // "error" as an error name.
    static E_APIError Error(const Json& p_root);
};

} // namespace Tessory::Networking

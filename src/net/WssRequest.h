#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/E_WssEndPoint.h"

namespace Tessory::Networking {

// One value of an envelope: strings become JSON strings, integers JSON numbers.
using RequestValue = std::variant<std::string, int>;
// Keys and values in insertion order.
using RequestContent = std::vector<std::pair<std::string, RequestValue>>;

// One signed request. The message is built once, in the constructor, and never changes: the
// offline queue resends it byte for byte.
class WssRequest {
public:
    // An empty request, for reading a queued one back from its file.
    WssRequest() = default;

    // Builds and signs the envelope: "request", the endpoint's own keys in their order,
    // "request_id", "request_time" (local time) and "request_signature". A user_auth request
    // carries id -1 and does not use up an id. Throws std::invalid_argument on a duplicate
    // key (the envelope's own keys included), std::runtime_error when signing fails.
    explicit WssRequest(E_WssEndPoint p_endPoint, const RequestContent& p_extraContent = {});

    E_WssEndPoint requestEndPoint = E_WssEndPoint::none;
    int requestId = 0;
    std::string requestMessage;
    bool isProcessed = false;

    // Compact JSON of an ordered list of members; the bytes that are signed.
    static std::string WriteJson(const RequestContent& p_content);
    // Appends p_text as a JSON string: two-character escapes for " \ \b \f \n \r \t, \u00xx
    // for the other controls and U+0085, U+2028, U+2029; everything else as UTF-8, with
    // ill-formed UTF-8 replaced by U+FFFD so the message stays valid.
    static void AppendJsonString(std::string& p_out, std::string_view p_text);

private:
    void Add(std::string p_key, RequestValue p_value);

    RequestContent _requestContent;
};

} // namespace Tessory::Networking

/*
 * Turns the text of a server message into JSON and picks single values out of it without throwing
 * on a missing key or an unexpected type. Parse comes first and its result is handed to the other
 * methods, which look keys up through Member. Numbers go through IntMember, which accepts several
 * JSON types but only values that fit an int.
 */
#include "net/ResponseMessage.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/io/JsonText.h"

namespace Tessory::Networking {
namespace {

// The returned pointer refers into p_root, so it is valid only while p_root lives unchanged.
const ResponseMessage::Json* Member(const ResponseMessage::Json& p_root, const char* p_key) {
    if (!p_root.is_object()) {
        return nullptr;
    }
    const auto found = p_root.find(p_key);
    return found == p_root.end() ? nullptr : &*found;
}

std::optional<int> IntFromText(std::string_view p_text) {
    // Surrounding blanks are tolerated, as a number written by hand may carry them.
    while (!p_text.empty() && (p_text.front() == ' ' || p_text.front() == '\t')) {
        p_text.remove_prefix(1);
    }
    while (!p_text.empty() && (p_text.back() == ' ' || p_text.back() == '\t')) {
        p_text.remove_suffix(1);
    }
    // std::from_chars accepts a minus sign but no plus sign, so the plus is removed first.
    if (!p_text.empty() && p_text.front() == '+') {
        p_text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(p_text.data(), p_text.data() + p_text.size(), value);
    // The whole text has to be used up: "12" gives 12, but "12a" and "12.5" give nothing, although
    // the JSON number 12.5 is read as 12.
    if (p_text.empty() || error != std::errc{} || end != p_text.data() + p_text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<ResponseMessage::Json> ResponseMessage::Parse(std::string_view p_text, std::string* p_error) {
    return engine::JsonText::TryParse(p_text, MAX_DEPTH, p_error);
}

E_WssEndPoint ResponseMessage::EndPoint(const Json& p_root) {
    const Json* response = Member(p_root, "response");
    if (response == nullptr || !response->is_string()) {
        return E_WssEndPoint::none;
    }
    return ParseWssEndPoint(response->get_ref<const std::string&>()).value_or(E_WssEndPoint::none);
}

int ResponseMessage::RequestId(const Json& p_root) {
    return IntMember(p_root, "request_id").value_or(0);
}

std::optional<int> ResponseMessage::IntMember(const Json& p_root, const char* p_key) {
    const Json* value = Member(p_root, p_key);
    if (value == nullptr) {
        return std::nullopt;
    }
    constexpr auto MIN = std::numeric_limits<int>::min();
    constexpr auto MAX = std::numeric_limits<int>::max();
    // Unsigned values are tested first because is_number_integer is true for them as well. Read as
    // a signed 64-bit value, 18446744073709551615 would become -1 and pass the range check below.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(MAX) ? std::optional<int>(static_cast<int>(number))
                                                         : std::nullopt;
    }
    if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        return number >= MIN && number <= MAX ? std::optional<int>(static_cast<int>(number)) : std::nullopt;
    }
    if (value->is_number_float()) {
        // Truncation comes before the range check, so 2147483647.9 still fits. The check itself is
        // needed because converting an out-of-range double to int is undefined.
        const double number = std::trunc(value->get<double>());
        return std::isfinite(number) && number >= MIN && number <= MAX
                   ? std::optional<int>(static_cast<int>(number))
                   : std::nullopt;
    }
    if (value->is_string()) {
        return IntFromText(value->get_ref<const std::string&>());
    }
    return std::nullopt;
}

E_APIError ResponseMessage::Error(const Json& p_root) {
    const Json* error = Member(p_root, "error");
    if (error == nullptr || !error->is_string()) {
        return E_APIError::none;
    }
    // A name that is not recognised gives the same result as a message with no error.
    return ParseAPIError(error->get_ref<const std::string&>()).value_or(E_APIError::none);
}

} // namespace Tessory::Networking

/*
 * Turns text into JSON values and back with nlohmann::json. TryParse does the parsing and turns
 * the library's exceptions into nullopt plus a reason; Parse calls it and throws that reason as a
 * JsonError, so both share one depth check. Compact and KindName work on values that already
 * exist.
 */
#include "platform/io/JsonText.h"

namespace engine {
namespace {

// Thrown by the depth callback to leave the parser at once. It has no base in common with the
// library's exceptions, so TryParse can word its reason separately.
struct TooDeep {};

} // namespace

std::optional<nlohmann::ordered_json> JsonText::TryParse(std::string_view p_text, std::size_t p_maxDepth,
                                                         std::string* p_error) {
    const auto fail = [&](std::string p_reason) -> std::optional<nlohmann::ordered_json> {
        if (p_error != nullptr) {
            *p_error = std::move(p_reason);
        }
        return std::nullopt;
    };
    try {
        nlohmann::ordered_json::parser_callback_t limit = nullptr;
        if (p_maxDepth > 0) {
            // With p_maxDepth 2, [[1]] opens arrays at depths 0 and 1 and passes; [[[1]]] opens a
            // third at depth 2, and 2 >= 2 refuses it.
            limit = [p_maxDepth](int p_depth, nlohmann::ordered_json::parse_event_t p_event,
                                 nlohmann::ordered_json&) {
                // p_depth counts the containers around the one that starts here.
                if ((p_event == nlohmann::ordered_json::parse_event_t::object_start ||
                     p_event == nlohmann::ordered_json::parse_event_t::array_start) &&
                    static_cast<std::size_t>(p_depth) >= p_maxDepth) {
                    throw TooDeep{};
                }
                // Returning false would not fail the parse; the library would silently drop the
                // element.
                return true;
            };
        }
        // The true lets the parser throw, which the catch blocks below rely on; the false makes
        // comments in the text an error.
        auto value = nlohmann::ordered_json::parse(p_text.begin(), p_text.end(), limit, true, false);
        return value;
    } catch (const TooDeep&) {
        return fail("nesting deeper than " + std::to_string(p_maxDepth) + " levels");
    } catch (const nlohmann::ordered_json::exception& e) {
        // The base class: a number such as 1e400 throws out_of_range, not parse_error.
        return fail(e.what());
    }
}

nlohmann::ordered_json JsonText::Parse(std::string_view p_text, std::size_t p_maxDepth) {
    std::string error;
    auto value = TryParse(p_text, p_maxDepth, &error);
    if (!value) {
        throw JsonError("JsonText::Parse(): " + error);
    }
    return std::move(*value);
}

std::string JsonText::Compact(const nlohmann::ordered_json& p_value) {
    return p_value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonText::KindName(const nlohmann::ordered_json& p_value) {
    switch (p_value.type()) {
    case nlohmann::ordered_json::value_t::object:
        return "object";
    case nlohmann::ordered_json::value_t::array:
        return "array";
    case nlohmann::ordered_json::value_t::string:
        return "string";
    case nlohmann::ordered_json::value_t::boolean:
        return "boolean";
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float:
        return "number";
    case nlohmann::ordered_json::value_t::null:
        return "null";
    default:
        return "binary";
    }
}

} // namespace engine

#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parsing of text that comes from outside (files, the network, settings). Never throws a
// library exception: a bad text is either nullopt with a reason or a JsonError.
class JsonText {
public:
    // Containers nested deeper than this are refused; 0 means no limit.
    static constexpr std::size_t DEFAULT_MAX_DEPTH = 64;

    // The parsed value, or nullopt with the reason in p_error (when given).
    static std::optional<nlohmann::ordered_json> TryParse(std::string_view p_text,
                                                          std::size_t p_maxDepth = DEFAULT_MAX_DEPTH,
                                                          std::string* p_error = nullptr);
    // The same, throwing JsonError("JsonText::Parse(): <reason>").
    static nlohmann::ordered_json Parse(std::string_view p_text, std::size_t p_maxDepth = DEFAULT_MAX_DEPTH);

    // Compact text; an invalid UTF-8 sequence inside a string becomes U+FFFD instead of throwing.
    static std::string Compact(const nlohmann::ordered_json& p_value);

    // "object", "array", "string", "number", "boolean", "null": for error texts.
    static std::string KindName(const nlohmann::ordered_json& p_value);
};

} // namespace engine

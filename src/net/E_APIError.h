#pragma once

#include <optional>
#include <string_view>

// Errors the game server names under the key "error" of an "error" response.
enum class E_APIError : int {
    none = 0,
    authentication_failure = 1,
    request_not_found = 2,
    help_not_found = 3,
    help_is_full = 4,
    invalid_value = 5,
};

// The member name, e.g. "invalid_value"; "" for a value that names no member.
std::string_view ToString(E_APIError p_error);

// Parses a member name (exact case); nothing when the text names no member.
std::optional<E_APIError> ParseAPIError(std::string_view p_name);

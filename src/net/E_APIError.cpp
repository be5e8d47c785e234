#include "net/E_APIError.h"

#include <array>

namespace {

struct NamedError {
    E_APIError value;
    std::string_view name;
};

constexpr std::array<NamedError, 6> NAMES{{
    {E_APIError::none, "none"},
    {E_APIError::authentication_failure, "authentication_failure"},
    {E_APIError::request_not_found, "request_not_found"},
    {E_APIError::help_not_found, "help_not_found"},
    {E_APIError::help_is_full, "help_is_full"},
    {E_APIError::invalid_value, "invalid_value"},
}};

} // namespace

std::string_view ToString(E_APIError p_error) {
    for (const auto& entry : NAMES) {
        if (entry.value == p_error) {
            return entry.name;
        }
    }
    return {};
}

std::optional<E_APIError> ParseAPIError(std::string_view p_name) {
    for (const auto& entry : NAMES) {
        if (entry.name == p_name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

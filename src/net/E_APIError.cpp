/*
 * Translates server errors to and from their names through one compile-time table.
 */
#include "net/E_APIError.h"

#include "platform/io/EnumNames.h"

namespace {

// A new error needs a row here and a larger array size; without the row ParseAPIError does not
// recognise its name.
constexpr engine::EnumNames NAMES{std::array<engine::EnumName<E_APIError>, 6>{{
    {E_APIError::none, "none"},
    {E_APIError::authentication_failure, "authentication_failure"},
    {E_APIError::request_not_found, "request_not_found"},
    {E_APIError::help_not_found, "help_not_found"},
    {E_APIError::help_is_full, "help_is_full"},
    {E_APIError::invalid_value, "invalid_value"},
}}};

} // namespace

std::string_view ToString(E_APIError p_error) {
    return NAMES.Name(p_error);
}

std::optional<E_APIError> ParseAPIError(std::string_view p_name) {
    return NAMES.Parse(p_name);
}

#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace devserver {

// The value of a whole-number command-line option, from p_min to p_max; anything else (a
// sign, a fraction, trailing text, out of range) is an error naming the option.
inline int WholeNumber(const std::string& p_option, const char* p_value, int p_min, int p_max) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(p_value, &used);
        if (used == std::string(p_value).size() && value >= p_min && value <= p_max) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::runtime_error(p_option + " needs a whole number from " + std::to_string(p_min) + " to " +
                             std::to_string(p_max));
}

} // namespace devserver

/*
 * Turns decimal text into a finite double, independent of the global locale. A strict grammar
 * check runs first because stream extraction alone would skip leading spaces and ignore trailing
 * text.
 */
#include "platform/io/NumberText.h"

#include <cctype>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace engine {
namespace {

// The cast matters: isdigit is undefined for negative char values.
bool Digit(char p_c) {
    return std::isdigit(static_cast<unsigned char>(p_c)) != 0;
}

// -?(digits[.digits?]|.digits)([eE][+-]?digits)?
bool WellFormed(std::string_view p_text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < p_text.size() && Digit(p_text[i])) {
            ++i;
        }
        return i - start;
    };
    if (i < p_text.size() && p_text[i] == '-') {
        ++i;
    }
    std::size_t mantissa = digits();
    if (i < p_text.size() && p_text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (mantissa == 0) {
        return false;
    }
    if (i < p_text.size() && (p_text[i] == 'e' || p_text[i] == 'E')) {
        ++i;
        if (i < p_text.size() && (p_text[i] == '+' || p_text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    // Anything left over, as in "1.5x", makes the text malformed.
    return i == p_text.size();
}

} // namespace

bool ParseDecimal(std::string_view p_text, double& p_value) {
    if (!WellFormed(p_text)) {
        return false;
    }
    // The classic locale: a German one would stop at the decimal point.
    std::istringstream stream{std::string(p_text)};
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    // "1e999" is well formed but too large for a double; p_value then keeps its old value.
    if (stream.fail() || !std::isfinite(value)) {
        return false;
    }
    p_value = value;
    return true;
}

} // namespace engine

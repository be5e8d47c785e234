/*
 * Formats whole numbers with spaces between digit groups and writes them into labels.
 */
#include "screens/ScreenFigures.h"

#include <cstdlib>

#include "platform/Text.h"

namespace Tessory::Managers {

std::string ScreenFigures::SpacedNumber(int p_value) {
    // Widened first, because the absolute value of the smallest int does not fit in an int.
    const long long value = p_value;
    std::string digits = std::to_string(std::llabs(value));
    // At most three groups: longer numbers keep their extra digits in front.
    const std::size_t groups = digits.size() > 6 ? 3 : digits.size() > 3 ? 2 : 1;
    for (std::size_t g = 1; g < groups; ++g) {
        // The last term counts spaces already inserted: 1234567 becomes 1234 567, then 1 234 567.
        digits.insert(digits.size() - g * 3 - (g - 1), " ");
    }
    return value < 0 ? "-" + digits : digits;
}

void ScreenFigures::RollNumbers(int p_newValue, int p_previousValue, engine::Text& p_label) {
    if (p_newValue != p_previousValue) {
        p_label.text = SpacedNumber(p_newValue);
    }
}

} // namespace Tessory::Managers

#pragma once

#include <string>

namespace engine {
class Text;
}

namespace Tessory::Managers {

// How the screens write and roll their figures, kept in one place.
struct ScreenFigures {
    // Digits in groups of three separated by spaces: 1250 reads 1 250.
    static std::string SpacedNumber(int p_value);
    // Counts p_label from p_previousValue to p_newValue.
    static void RollNumbers(int p_newValue, int p_previousValue, engine::Text& p_label);
};

} // namespace Tessory::Managers

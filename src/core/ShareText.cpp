/*
 * Puts the shared text together from plain values. The FinishedGame overload of Build picks out
 * the level, winning row and states and passes them to the other overload, which adds a line of
 * squares for each row. Nothing is kept between calls.
 */
#include "core/ShareText.h"

#include "core/StatisticsData.h"

namespace Tessory::Managers {

namespace {
constexpr const char* GREEN = "\U0001F7E9";
constexpr const char* YELLOW = "\U0001F7E8";
constexpr const char* BLACK = "\u2B1B";
constexpr const char* ORANGE = "\U0001F7E7";
constexpr const char* BLUE = "\U0001F7E6";
} // namespace

std::string ShareText::TitleLine(int p_level, int p_winRow, bool p_isHardMode) {
    std::string line = "Fivefold " + std::to_string(p_level) + " ";
    // A row outside 1 to 6 becomes X: level 12 won in row 3 in hard mode gives "Fivefold 12 3/6*",
    // and row 0 gives "Fivefold 12 X/6".
    line += p_winRow >= 1 && p_winRow <= 6 ? std::to_string(p_winRow) : std::string("X");
    line += "/6";
    if (p_isHardMode) {
        line += "*";
    }
    return line;
}

std::string ShareText::Squares(const std::string& p_states, E_Palette p_palette) {
    const bool contrast = p_palette == E_Palette::HighContrast;
    std::string squares;
    for (const char state : p_states) {
        squares += state == 'C'   ? (contrast ? ORANGE : GREEN)
                   : state == 'I' ? (contrast ? BLUE : YELLOW)
                                  : BLACK;
    }
    return squares;
}

std::string ShareText::Build(const std::string& p_title, const std::vector<std::string>& p_rowStates,
                             E_Palette p_palette) {
    std::string text = p_title;
    for (const std::string& states : p_rowStates) {
        text += '\n';
        text += Squares(states, p_palette);
    }
    return text;
}

std::string ShareText::Build(const Data::FinishedGame& p_game, E_Palette p_palette) {
    std::vector<std::string> states;
    for (const Data::FinishedRow& row : p_game.rows) {
        states.push_back(row.states);
    }
    // Row 0 makes the title show X.
    return Build(TitleLine(p_game.level, p_game.IsWon() ? p_game.winRow : 0, p_game.isHardMode), states,
                 p_palette);
}

} // namespace Tessory::Managers

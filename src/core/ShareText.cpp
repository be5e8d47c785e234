/*
 * Builds the shared result as plain text: the finished-game overload of Build picks the title
 * values and state strings, and the other one joins the title with a RowSquares line per row.
 */
#include "core/ShareText.h"

#include "core/StatisticsData.h"

namespace Tessory::Managers {

// Name 12, row 4, hard mode and one hint give "Fivefold 12 4/6* +1 hint". A row outside 1 to 6
// shows as X.
std::string ShareText::TitleLine(const std::string& p_name, int p_winRow, bool p_isHardMode, int p_hints) {
    std::string line = "Fivefold " + p_name + " ";
    line += p_winRow >= 1 && p_winRow <= 6 ? std::to_string(p_winRow) : std::string("X");
    line += "/6";
    if (p_isHardMode) {
        line += "*";
    }
    if (p_hints > 0) {
        line += " +" + std::to_string(p_hints) + (p_hints == 1 ? " hint" : " hints");
    }
    return line;
}

// CINNN gives one correct, one present and three absent squares, in that order.
std::string ShareText::RowSquares(const std::string& p_states, const Squares& p_squares) {
    std::string squares;
    for (const char state : p_states) {
        squares += state == 'C' ? p_squares.correct : state == 'I' ? p_squares.present : p_squares.absent;
    }
    return squares;
}

std::string ShareText::Build(const std::string& p_title, const std::vector<std::string>& p_rowStates,
                             const Squares& p_squares) {
    std::string text = p_title;
    for (const std::string& states : p_rowStates) {
        text += '\n';
        text += RowSquares(states, p_squares);
    }
    return text;
}

std::string ShareText::Build(const Data::FinishedGame& p_game, const Squares& p_squares) {
    std::vector<std::string> states;
    for (const Data::FinishedRow& row : p_game.rows) {
        states.push_back(row.states);
    }
    // A game that was not won passes row 0, which TitleLine turns into X.
    return Build(TitleLine(std::to_string(p_game.level), p_game.IsWon() ? p_game.winRow : 0,
                           p_game.isHardMode, p_game.hints),
                 states, p_squares);
}

} // namespace Tessory::Managers

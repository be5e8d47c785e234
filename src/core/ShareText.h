#pragma once

#include <string>
#include <vector>

namespace Tessory::Data {
struct FinishedGame;
}

namespace Tessory::Managers {

// The text a player shares after a level or a daily puzzle: a title line and one line of
// coloured squares per row, no letters, so it gives nothing away.
class ShareText {
public:
    // The squares of the board's palette, standard or high contrast.
    struct Squares {
        std::string absent;
        std::string present;
        std::string correct;
    };

    // "Fivefold <name> <row>/6": "X" for the row when the word was not found, "*" after it
    // in hard mode, then " +1 hint" or " +<n> hints" when letters were hinted.
    static std::string TitleLine(const std::string& p_name, int p_winRow, bool p_isHardMode, int p_hints);
    // One square a state code ('C' right place, 'I' elsewhere, anything else absent).
    static std::string RowSquares(const std::string& p_states, const Squares& p_squares);
    // The title and the rows, one a line, joined by line feeds: no blank line, none at the end.
    static std::string Build(const std::string& p_title, const std::vector<std::string>& p_rowStates,
                             const Squares& p_squares);
    // A level's game, named by its level number.
    static std::string Build(const Data::FinishedGame& p_game, const Squares& p_squares);
};

} // namespace Tessory::Managers

#pragma once

#include <string>
#include <vector>

namespace Tessory::Data {
struct FinishedGame;
}

namespace Tessory::Managers {

// The text a player shares after a level: a title line and one line of coloured squares
// per row, no letters, so it gives nothing away.
class ShareText {
public:
    enum class E_Palette { Standard, HighContrast };

    // "Fivefold <level> <row>/6", "X" for the row when the word was not found, "*" after
    // it in hard mode.
    static std::string TitleLine(int p_level, int p_winRow, bool p_isHardMode);
    // One square a state code ('C' right place, 'I' elsewhere, anything else absent).
    static std::string Squares(const std::string& p_states, E_Palette p_palette);
    // The title and the rows, joined by line feeds, no line feed at the end.
    static std::string Build(const std::string& p_title, const std::vector<std::string>& p_rowStates,
                             E_Palette p_palette);
    static std::string Build(const Data::FinishedGame& p_game, E_Palette p_palette);
};

} // namespace Tessory::Managers

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tessory::Managers {

// Hard mode: every letter the player has been shown must be used again. A letter found at
// its place stays there, and a letter found in the word appears in every later guess, as
// many times as one judged row has shown it (green and yellow copies together). Hinted
// letters count as found at their place.
class HardModeRules {
public:
    // The first rule p_guess breaks, as the player reads it ("2nd letter must be R", "Guess
    // must contain E"), or empty when it keeps them all. p_judged are the guesses already
    // judged against p_levelWord, top row first; p_hints holds the hinted letter of each
    // position, or any other character where there is none.
    static std::string FirstBrokenRule(std::string_view p_levelWord, const std::vector<std::string>& p_judged,
                                       std::string_view p_hints, std::string_view p_guess);

    // "1st", "2nd", "3rd", "4th", "5th" for positions 0 to 4.
    static std::string Ordinal(int p_position);
};

} // namespace Tessory::Managers

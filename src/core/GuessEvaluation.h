#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/BoardSize.h"
#include "core/E_LetterState.h"
#include "core/LetterCounter.h"
#include "core/WordLetterData.h"

namespace Tessory::Managers {

// The rules of one guess against the level word, without any view: the board calls these
// with its own counters, and tests call them directly.
class GuessEvaluation {
public:
    static constexpr int WORD_LENGTH = BoardSize::WORD_LENGTH;

    // Counts one matched letter into p_current. The result is the overflow flag: true
    // exactly when the level word holds the letter fewer times than it has now been counted.
    static bool CountMatchedLetter(const LetterCounter& p_level, LetterCounter& p_current,
                                   std::string_view p_letter);

    // Counts every letter of p_word, in order of first occurrence.
    static LetterCounter CountLetters(std::string_view p_word);

    // The three passes over positions 0 to 4: exact matches first, so they never overflow;
    // then the remaining copies of a letter left to right, IncorrectSpot until the copies
    // counted so far exceed those of the level word and NotInWord after; then the letters
    // that are not in the word at all. p_countLetter counts one matched letter and returns
    // the overflow flag. Only positions that exist in both the row and p_states are written.
    static void Evaluate(std::string_view p_levelWord, const std::vector<WordLetterData>& p_row,
                         const std::function<bool(const std::string&)>& p_countLetter,
                         std::vector<E_LetterState>& p_states);

    // The same rules on plain text, with fresh counters on fixed arrays: nothing allocated.
    static std::array<E_LetterState, WORD_LENGTH> Evaluate(std::string_view p_levelWord,
                                                           std::string_view p_guess);
};

} // namespace Tessory::Managers

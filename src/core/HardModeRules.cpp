/*
 * Checks a guess against what earlier rows and hints have revealed. The judged rows are coloured
 * again with GuessEvaluation, and the results are gathered into a fixed letter per place and a
 * minimum number of copies per letter. Hints are merged in next, and then the guess is tested,
 * places before counts, so a misplaced green letter is reported ahead of a missing one.
 */
#include "core/HardModeRules.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/E_LetterState.h"
#include "core/GuessEvaluation.h"

namespace Tessory::Managers {

namespace {
constexpr int LENGTH = GuessEvaluation::WORD_LENGTH;

bool IsLetter(char p_c) {
    return p_c >= 'A' && p_c <= 'Z';
}
} // namespace

std::string HardModeRules::Ordinal(int p_position) {
    static constexpr std::array<const char*, 5> NAMES = {"1st", "2nd", "3rd", "4th", "5th"};
    if (p_position >= 0 && p_position < static_cast<int>(NAMES.size())) {
        return NAMES[static_cast<std::size_t>(p_position)];
    }
    // Positions count from 0, so position 5 reads "6th".
    return std::to_string(p_position + 1) + "th";
}

std::string HardModeRules::FirstBrokenRule(std::string_view p_levelWord,
                                           const std::vector<std::string>& p_judged, std::string_view p_hints,
                                           std::string_view p_guess) {
    // What the player has been shown: a letter at each place, and how many copies of a
    // letter one row proved, in the order the letters were first shown.
    std::array<char, LENGTH> placed{};
    std::vector<std::pair<char, int>> required;
    const auto require = [&required](char p_letter, int p_count) {
        const auto it = std::find_if(required.begin(), required.end(),
                                     [p_letter](const auto& p_entry) { return p_entry.first == p_letter; });
        if (it == required.end()) {
            required.emplace_back(p_letter, p_count);
        } else {
            // Rows are combined by their largest count, not their sum: two rows that each show one
            // E prove one E, while a single row showing two proves two.
            it->second = std::max(it->second, p_count);
        }
    };

    for (const std::string& guess : p_judged) {
        // A row of another length cannot fill the five places, so it proves nothing.
        if (guess.size() != LENGTH) {
            continue;
        }
        const auto states = GuessEvaluation::Evaluate(p_levelWord, guess);
        // Counted afresh for each row. With level CRANE, the row EERIE shows one R and one E,
        // since its first two E's are NotInWord; afterwards STONE is refused with "Guess must
        // contain R" and STARE passes.
        std::vector<std::pair<char, int>> shown;
        for (int i = 0; i < LENGTH; ++i) {
            const auto p = static_cast<std::size_t>(i);
            if (states[p] == E_LetterState::CorrectSpot) {
                placed[p] = guess[p];
            }
            if (states[p] == E_LetterState::CorrectSpot || states[p] == E_LetterState::IncorrectSpot) {
                const auto it = std::find_if(shown.begin(), shown.end(),
                                             [&](const auto& p_entry) { return p_entry.first == guess[p]; });
                if (it == shown.end()) {
                    shown.emplace_back(guess[p], 1);
                } else {
                    ++it->second;
                }
            }
        }
        for (const auto& [letter, count] : shown) {
            require(letter, count);
        }
    }
    for (std::size_t p = 0; p < p_hints.size() && p < LENGTH; ++p) {
        if (IsLetter(p_hints[p])) {
            placed[p] = p_hints[p];
            // A hint proves one copy; the maximum in require keeps a higher count from a judged
            // row.
            require(p_hints[p], 1);
        }
    }

    for (int i = 0; i < LENGTH; ++i) {
        const auto p = static_cast<std::size_t>(i);
        // Zero means no letter is known for this place. A guess too short to reach a known place
        // breaks the rule as well.
        if (placed[p] != 0 && (p >= p_guess.size() || p_guess[p] != placed[p])) {
            return fmt::format("{} letter must be {}", Ordinal(i), placed[p]);
        }
    }
    for (const auto& [letter, count] : required) {
        // Copies count wherever they stand, so a yellow letter may be repeated at the same place.
        const auto have = std::count(p_guess.begin(), p_guess.end(), letter);
        if (have < count) {
            if (count == 1) {
                return fmt::format("Guess must contain {}", letter);
            }
            if (count == 2) {
                return fmt::format("Guess must contain {} twice", letter);
            }
            return fmt::format("Guess must contain {} {} times", letter, count);
        }
    }
    return {};
}

} // namespace Tessory::Managers

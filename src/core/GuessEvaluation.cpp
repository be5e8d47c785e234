/*
 * Colours a guess against the level word, letter by letter, in three passes whose order matters.
 * Exact matches are counted first, so a misplaced copy further left cannot use up the count that
 * belongs to them. One Evaluate works on board cells and leaves the counting to a callback; the
 * other works on plain text and keeps its own counts. Both must give the same colours for the same
 * full word.
 */
#include "core/GuessEvaluation.h"

#include <algorithm>

namespace Tessory::Managers {

bool GuessEvaluation::CountMatchedLetter(const LetterCounter& p_level, LetterCounter& p_current,
                                         std::string_view p_letter) {
    // The copy is added before the comparison, so the flag includes it. With one E in the level
    // word the first E gives false and the second true. A letter the word lacks is counted too,
    // but never flagged.
    const int reached = p_current.Add(p_letter);
    return p_level.Contains(p_letter) && p_level.Count(p_letter) < reached;
}

LetterCounter GuessEvaluation::CountLetters(std::string_view p_word) {
    LetterCounter counter;
    for (const char c : p_word) {
        counter.Add(std::string_view(&c, 1));
    }
    return counter;
}

void GuessEvaluation::Evaluate(std::string_view p_levelWord, const std::vector<WordLetterData>& p_row,
                               const std::function<bool(const std::string&)>& p_countLetter,
                               std::vector<E_LetterState>& p_states) {
    const std::size_t count =
        std::min({static_cast<std::size_t>(WORD_LENGTH), p_row.size(), p_states.size()});
    const auto inWord = [&](const std::string& p_letter) {
        // Searching for an empty string succeeds at position 0, so without the first test an empty
        // cell would pass as a letter of the word.
        return !p_letter.empty() && p_levelWord.find(p_letter) != std::string_view::npos;
    };
    const auto atPlace = [&](std::size_t p_i, const std::string& p_letter) {
        return p_i < p_levelWord.size() && p_letter.size() == 1 && p_levelWord[p_i] == p_letter.front();
    };

    for (std::size_t i = 0; i < count; ++i) {
        const std::string& letter = p_row[i].letterString;
        if (inWord(letter) && atPlace(i, letter)) {
            // The flag is ignored because an exact match is always green, but the call is needed:
            // the next pass depends on these copies being counted.
            p_countLetter(letter);
            p_states[i] = E_LetterState::CorrectSpot;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& letter = p_row[i].letterString;
        if (inWord(letter) && !atPlace(i, letter)) {
            const bool overflow = p_countLetter(letter);
            p_states[i] = overflow ? E_LetterState::NotInWord : E_LetterState::IncorrectSpot;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Empty cells end up here as well.
        if (!inWord(p_row[i].letterString)) {
            p_states[i] = E_LetterState::NotInWord;
        }
    }
}

std::array<E_LetterState, GuessEvaluation::WORD_LENGTH>
GuessEvaluation::Evaluate(std::string_view p_levelWord, std::string_view p_guess) {
    // The same three passes on the five positions themselves: how often the level word holds
    // a letter and how often it was counted so far are a few comparisons each, so nothing
    // is allocated or even cleared.
    std::array<E_LetterState, WORD_LENGTH> states{};
    // Positions past the end of a short guess keep Base.
    states.fill(E_LetterState::Base);
    const std::size_t count = std::min(static_cast<std::size_t>(WORD_LENGTH), p_guess.size());
    std::array<int, WORD_LENGTH> inLevel{};
    for (std::size_t i = 0; i < count; ++i) {
        for (const char c : p_levelWord) {
            inLevel[i] += c == p_guess[i] ? 1 : 0;
        }
    }
    std::array<bool, WORD_LENGTH> counted{};
    const auto atPlace = [&](std::size_t p_i) {
        return p_i < p_levelWord.size() && p_levelWord[p_i] == p_guess[p_i];
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (atPlace(i)) {
            counted[i] = true;
            states[i] = E_LetterState::CorrectSpot;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (inLevel[i] > 0 && !atPlace(i)) {
            // Starts at 1 for this copy, then adds the equal letters already counted. For level
            // CRANE and guess EERIE the last E is green, so the first E reaches 2 against one in
            // the word and becomes NotInWord; the second reaches 3 and does too.
            int reached = 1;
            for (std::size_t j = 0; j < count; ++j) {
                reached += counted[j] && p_guess[j] == p_guess[i] ? 1 : 0;
            }
            // Marked even on overflow, just as a letter counter would keep counting.
            counted[i] = true;
            states[i] = inLevel[i] < reached ? E_LetterState::NotInWord : E_LetterState::IncorrectSpot;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (inLevel[i] == 0) {
            states[i] = E_LetterState::NotInWord;
        }
    }
    return states;
}

} // namespace Tessory::Managers

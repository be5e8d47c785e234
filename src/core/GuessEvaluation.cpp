#include "core/GuessEvaluation.h"

#include <algorithm>

#include "core/E_KeyCode.h"

namespace Tessory::Managers {

bool GuessEvaluation::CountMatchedLetter(const LetterCounter& p_level, LetterCounter& p_current,
                                         std::string_view p_letter) {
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
        return !p_letter.empty() && p_levelWord.find(p_letter) != std::string_view::npos;
    };
    const auto atPlace = [&](std::size_t p_i, const std::string& p_letter) {
        return p_i < p_levelWord.size() && p_letter.size() == 1 && p_levelWord[p_i] == p_letter.front();
    };

    for (std::size_t i = 0; i < count; ++i) {
        const std::string& letter = p_row[i].letterString;
        if (inWord(letter) && atPlace(i, letter)) {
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
        if (!inWord(p_row[i].letterString)) {
            p_states[i] = E_LetterState::NotInWord;
        }
    }
}

std::array<E_LetterState, GuessEvaluation::WORD_LENGTH>
GuessEvaluation::Evaluate(std::string_view p_levelWord, std::string_view p_guess) {
    std::vector<WordLetterData> row;
    for (const char c : p_guess) {
        const std::string letter(1, c);
        row.emplace_back(letter, ParseKeyCode(letter).value_or(E_KeyCode::Q));
    }
    const LetterCounter level = CountLetters(p_levelWord);
    LetterCounter current;
    std::vector<E_LetterState> states(WORD_LENGTH, E_LetterState::Base);
    Evaluate(
        p_levelWord, row,
        [&](const std::string& p_letter) { return CountMatchedLetter(level, current, p_letter); }, states);
    std::array<E_LetterState, WORD_LENGTH> result{};
    std::copy(states.begin(), states.end(), result.begin());
    return result;
}

} // namespace Tessory::Managers

#pragma once

#include <array>
#include <string>

#include "core/E_LetterState.h"

namespace Tessory::Managers {

// One guess against one level word: the box states left to right (N NotInWord,
// I IncorrectSpot, C CorrectSpot), and each guessed letter's final key (the best state
// reported for it).
struct EvaluationCase {
    const char* levelWord;
    const char* guess;
    const char* boxes;
    const char* keys; // "E=C R=I I=N": one entry per distinct guessed letter, in order
};

inline constexpr EvaluationCase EVALUATION_CASES[] = {
    // The exact E is counted first, so both earlier E's overflow; the key ends green.
    {"CRANE", "EERIE", "NNINC", "E=C R=I I=N"},
    // Two copies in the word, one in the guess at a wrong place.
    {"SPEED", "ABIDE", "NNNII", "A=N B=N I=N D=I E=I"},
    // One copy in the word, two in the guess: the second E is a surplus copy. Its NotInWord
    // must not turn the E key gray.
    {"ABIDE", "SPEED", "NNINI", "S=N P=N E=I D=I"},
    // Two in the guess, one in the word, nothing exact.
    {"STEAL", "TESTS", "IIINN", "T=I E=I S=I"},
    // Two in both, an exact copy and a misplaced one, and a third copy that overflows.
    {"LEVEL", "EERIE", "ICNNN", "E=C R=N I=N"},
    // Exact match of one copy, the other misplaced; a doubled guess letter overflows.
    {"ALLOY", "LLAMA", "ICINN", "L=C A=I M=N"},
    // A misplaced copy to the left of an exact one of the same letter.
    {"ABBEY", "BABES", "IICCN", "B=C A=I E=C S=N"},
    // Three in the guess, two in the word, none exact.
    {"SPEED", "EERIE", "IINNN", "E=I R=N I=N"},
    {"CRANE", "CRANE", "CCCCC", "C=C R=C A=C N=C E=C"},
    {"CRANE", "FLUSH", "NNNNN", "F=N L=N U=N S=N H=N"},
};

inline char StateLetter(E_LetterState p_state) {
    switch (p_state) {
    case E_LetterState::NotInWord:
        return 'N';
    case E_LetterState::IncorrectSpot:
        return 'I';
    case E_LetterState::CorrectSpot:
        return 'C';
    case E_LetterState::Base:
        break;
    }
    return 'B';
}

template <typename States>
std::string StatesText(const States& p_states) {
    std::string text;
    for (const E_LetterState state : p_states) {
        text += StateLetter(state);
    }
    return text;
}

} // namespace Tessory::Managers

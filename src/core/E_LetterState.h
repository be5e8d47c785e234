#pragma once

namespace Tessory::Managers {

// What a letter is known to be. The values are ranked: a higher one tells the player more.
enum class E_LetterState {
    Base = 0, // not yet evaluated
    NotInWord = 1,
    IncorrectSpot = 2, // in the word, at another place
    CorrectSpot = 3,
};

} // namespace Tessory::Managers

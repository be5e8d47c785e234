/*
 * Builds the two board palettes from the BoardTheme constants and picks colours or share squares
 * from them by letter state. Each palette is built on first use and shared by reference from then
 * on. Current asks the settings which one applies at each call, so a caller that keeps the
 * reference does not follow a later change.
 */
#include "screens/BoardPalette.h"

#include "core/GameSettings.h"
#include "screens/BoardTheme.h"

namespace Tessory::Managers {

namespace {
// White on the default green measures 4.6:1, the off-white of other labels only 4.4:1.
constexpr std::uint32_t WHITE = 0xFFFFFF;

BoardPalette MakeDefault() {
    BoardPalette p;
    p.correct = BoardTheme::CORRECT_SPOT;
    p.present = BoardTheme::INCORRECT_SPOT;
    p.absent = BoardTheme::NOT_IN_WORD;
    p.correctLetter = WHITE;
    p.presentLetter = BoardTheme::DARK_LETTER;
    p.absentLetter = BoardTheme::LIGHT_LETTER;
    p.keyBase = BoardTheme::KEY_BASE;
    p.keyLetter = WHITE;
    p.boxFill = BoardTheme::BOX_FILL;
    p.typedLetter = BoardTheme::LIGHT_LETTER;
    p.correctSquare = "\U0001F7E9";
    p.presentSquare = "\U0001F7E8";
    p.absentSquare = "\u2B1B";
    return p;
}

// Starts from the default, so what is not set here, such as the absent, key and box colours, is
// the same in both palettes.
BoardPalette MakeHighContrast() {
    BoardPalette p = MakeDefault();
    p.correct = BoardTheme::HIGH_CONTRAST_CORRECT;
    p.present = BoardTheme::HIGH_CONTRAST_PRESENT;
    // Both are light: dark letters on each.
    p.correctLetter = BoardTheme::DARK_LETTER;
    p.presentLetter = BoardTheme::DARK_LETTER;
    p.correctSquare = "\U0001F7E7";
    p.presentSquare = "\U0001F7E6";
    return p;
}
} // namespace

std::uint32_t BoardPalette::Fill(E_LetterState p_state) const {
    switch (p_state) {
    case E_LetterState::NotInWord:
        return absent;
    case E_LetterState::IncorrectSpot:
        return present;
    case E_LetterState::CorrectSpot:
        return correct;
    // Base leaves the switch and shares the return below with values outside the enum.
    case E_LetterState::Base:
        break;
    }
    return keyBase;
}

std::uint32_t BoardPalette::Letter(E_LetterState p_state) const {
    switch (p_state) {
    case E_LetterState::NotInWord:
        return absentLetter;
    case E_LetterState::IncorrectSpot:
        return presentLetter;
    case E_LetterState::CorrectSpot:
        return correctLetter;
    case E_LetterState::Base:
        break;
    }
    return keyLetter;
}

const char* BoardPalette::Square(E_LetterState p_state) const {
    switch (p_state) {
    case E_LetterState::IncorrectSpot:
        return presentSquare;
    case E_LetterState::CorrectSpot:
        return correctSquare;
    // There is no square of its own for Base, so it shares the one for NotInWord.
    case E_LetterState::NotInWord:
    case E_LetterState::Base:
        break;
    }
    return absentSquare;
}

const BoardPalette& BoardPalette::Default() {
    // Initialised once, even if several threads make the first call together.
    static const BoardPalette palette = MakeDefault();
    return palette;
}

const BoardPalette& BoardPalette::HighContrast() {
    static const BoardPalette palette = MakeHighContrast();
    return palette;
}

const BoardPalette& BoardPalette::Current() {
    return For(Data::GameSettings::HighContrast());
}

} // namespace Tessory::Managers

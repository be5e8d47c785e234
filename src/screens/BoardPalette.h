#pragma once

#include <cstdint>

#include "core/E_LetterState.h"
#include "core/ShareText.h"

namespace Tessory::Managers {

// The colours that tell the letter states apart, on boxes, keys, the tutorial's example,
// the dashboard's tiles and the share squares. Every fill carries a letter colour chosen
// for a contrast of at least 4.5:1 against it. The high-contrast palette swaps green and
// amber, which mostly differ in lightness, for orange and blue, which colour-blind players
// tell apart too.
struct BoardPalette {
    std::uint32_t correct = 0;
    std::uint32_t present = 0;
    std::uint32_t absent = 0;
    std::uint32_t correctLetter = 0;
    std::uint32_t presentLetter = 0;
    std::uint32_t absentLetter = 0;
    // A key not yet reported, and a box that is typed but not judged.
    std::uint32_t keyBase = 0;
    std::uint32_t keyLetter = 0;
    std::uint32_t boxFill = 0;
    std::uint32_t typedLetter = 0;
    // The share text's squares, UTF-8.
    const char* correctSquare = "";
    const char* presentSquare = "";
    const char* absentSquare = "";

    // Base gives the unreported key's colours.
    std::uint32_t Fill(E_LetterState p_state) const;
    std::uint32_t Letter(E_LetterState p_state) const;
    const char* Square(E_LetterState p_state) const;
    // The squares a share text is drawn with.
    ShareText::Squares ShareSquares() const { return {absentSquare, presentSquare, correctSquare}; }

    static const BoardPalette& Default();
    static const BoardPalette& HighContrast();
    static const BoardPalette& For(bool p_highContrast) {
        return p_highContrast ? HighContrast() : Default();
    }
    // The one the player chose.
    static const BoardPalette& Current();
};

} // namespace Tessory::Managers

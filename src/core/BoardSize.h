#pragma once

namespace Tessory::Managers {

// The board's one definition: six rows of five letters. Every other count of rows, letters,
// hint entries and key states derives from these two.
struct BoardSize {
    static constexpr int WORD_LENGTH = 5;
    static constexpr int ROWS = 6;
};

} // namespace Tessory::Managers

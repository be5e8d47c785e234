#pragma once

#include <algorithm>

namespace Tessory::Managers {

// Position of the last typed letter in the current row: -1 (empty) to 4 (full).
struct WordIndex {
    static constexpr int LAST = 4;

    int Index = -1;

    void Reset() { Index = -1; }
    void Increase() { Index = std::clamp(Index + 1, 0, LAST); }
    void Decrease() { Index = std::clamp(Index - 1, -1, LAST); }
    void Set(int p_Value) { Index = p_Value; }
    bool CanErase() const { return Index >= 0; }
    // The position the next typed letter will take.
    int HintIndex() const { return std::clamp(Index + 1, 0, LAST); }
};

} // namespace Tessory::Managers

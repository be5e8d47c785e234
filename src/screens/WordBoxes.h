#pragma once

#include <vector>

namespace Tessory::Managers {

class LetterBox;

// The five boxes of one board row, left to right. Set by the scene builder; never saved.
struct WordBoxes {
    std::vector<LetterBox*> letterBoxesList;
};

} // namespace Tessory::Managers

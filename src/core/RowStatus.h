#pragma once

#include <vector>

#include "core/WordLetterData.h"

namespace Tessory::Managers {

// The letters typed in one board row, left to right.
struct RowStatus {
    std::vector<WordLetterData> wordData;

    friend bool operator==(const RowStatus&, const RowStatus&) = default;
};

} // namespace Tessory::Managers

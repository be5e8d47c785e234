#pragma once

#include <vector>

#include "core/RowStatus.h"

namespace Tessory::Managers {

// Every row begun in a level, top to bottom.
struct BoardStatus {
    std::vector<RowStatus> rowsData;

    void Clear() { rowsData.clear(); }

    friend bool operator==(const BoardStatus&, const BoardStatus&) = default;
};

} // namespace Tessory::Managers

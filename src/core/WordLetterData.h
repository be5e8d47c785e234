#pragma once

#include <string>
#include <utility>

#include "core/E_KeyCode.h"

namespace Tessory::Managers {

// One typed letter of a row. Saved by field name: keep the names and their order.
struct WordLetterData {
    std::string letterString; // the letter's name, one upper-case letter
    E_KeyCode letterCode = E_KeyCode::Q;

    WordLetterData() = default;
    WordLetterData(std::string p_letterString, E_KeyCode p_letterCode)
        : letterString(std::move(p_letterString)), letterCode(p_letterCode) {}

    friend bool operator==(const WordLetterData&, const WordLetterData&) = default;
};

} // namespace Tessory::Managers

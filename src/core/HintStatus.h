#pragma once

namespace Tessory::Managers {

// Whether a hint was given at one letter position during the level.
struct HintStatus {
    bool isHint = false;

    void ResetData() { isHint = false; }

    friend bool operator==(const HintStatus&, const HintStatus&) = default;
};

} // namespace Tessory::Managers

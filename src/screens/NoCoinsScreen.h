#pragma once

#include "screens/ScreenBase.h"

namespace Tessory::Managers {

// The pop-up over the game screen when a hint costs more coins than the player has: a free
// hint for a rewarded ad, or no thanks.
class NoCoinsScreen : public ScreenBase {
public:
    void ShowScreen(bool p_Open) override;
    void YesButton();
    void NoButton();
};

} // namespace Tessory::Managers

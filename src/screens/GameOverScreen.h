#pragma once

#include "screens/ScreenBase.h"

namespace Tessory::Managers {

// The pop-up over the game screen after six wrong rows: try the level again, or watch a
// rewarded ad to reveal the word and go on.
class GameOverScreen : public ScreenBase {
public:
    void ShowScreen(bool p_Open) override;
    void TryAgainButton();
    void RevealAndNextButton();
};

} // namespace Tessory::Managers

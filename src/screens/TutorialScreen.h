#pragma once

#include "screens/ScreenBase.h"

namespace Tessory::Managers {

// The rules, over the game screen: on the very first start and from the help button.
class TutorialScreen : public ScreenBase {
public:
    void ShowScreen(bool p_Open) override;
    void CloseTutorialScreenButton();
};

} // namespace Tessory::Managers

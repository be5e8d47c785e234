#pragma once

#include "platform/ui/Button.h"

class MultiTargetButtonConfigs;

// A button whose state colours go to every image and label listed by the
// MultiTargetButtonConfigs on its object, instead of one target graphic. Without that
// component it shows no state colours at all.
class MultiTargetButton : public engine::Button {
protected:
    void DoStateTransition(engine::SelectionState p_state, bool p_instant) override;
    void Awake() override;

private:
    MultiTargetButtonConfigs* targetConfigs = nullptr;
};

#pragma once

#include "platform/scene/Component.h"

// Debug keys: O opens the dashboard on top, P closes the screen on top. Both are tested
// every frame, O first. A development tool: the play scene has it only when the setting
// FIVEFOLD_DEBUG_KEYS is true, and a key typed on the on-screen keyboard never reaches it.
class DebugManager : public engine::Component {
private:
    void Update() override;
};

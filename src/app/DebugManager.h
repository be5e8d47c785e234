#pragma once

#include "platform/scene/Component.h"

// Debug keys: O opens the dashboard on top, P closes the screen on top. Both are tested
// every frame, O first.
class DebugManager : public engine::Component {
private:
    void Update() override;
};

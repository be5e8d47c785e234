#pragma once

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Bound to a button in a screen's builder: closes the screen on top.
class CloseScreenHelper : public engine::Component {
public:
    void CloseCurrentScreen();
};

} // namespace Tessory::Managers

#pragma once

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Opens the first screen of the play scene and starts the background music, on the scene's
// first frame: the dashboard, or on a first start the game screen with the tutorial over it.
class SceneGameManager : public engine::Component {
private:
    void Start() override;
};

} // namespace Tessory::Managers

#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class TutorialScreen;

// The rules in one card, with an example row that shows the three colours; with its dark
// underlay.
TutorialScreen& BuildTutorialScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers

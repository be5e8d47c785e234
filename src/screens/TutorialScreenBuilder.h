#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class TutorialScreen;
class ScreensManager;

// The rules in one card, with an example row that shows the three colours; with its dark
// underlay. Sets the manager's field.
TutorialScreen& BuildTutorialScreen(ScreensManager& p_screens, engine::GameObject& p_parent);

} // namespace Tessory::Managers

#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class GameOverScreen;
class ScreensManager;

// The game-over pop-up: the hidden word as question marks, try again, or reveal it and go
// on for a rewarded ad; with its dark underlay. Sets the manager's field.
GameOverScreen& BuildGameOverScreen(ScreensManager& p_screens, engine::GameObject& p_parent);

} // namespace Tessory::Managers

#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class GameOverScreen;

// The game-over pop-up: the hidden word as question marks, try again, or reveal it and go
// on for a rewarded ad; with its dark underlay.
GameOverScreen& BuildGameOverScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers

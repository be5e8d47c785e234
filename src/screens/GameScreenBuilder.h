#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class GameScreen;
class ScreensManager;

// The play screen: the level label and coins at the top, the board of letter boxes, the
// keyboard, and the bottom group (back, hint, submit or not-a-word, skip, help), with the
// board manager wired to all of them. Sets the manager's game-screen field.
GameScreen& BuildGameScreen(ScreensManager& p_screens, engine::GameObject& p_parent);

} // namespace Tessory::Managers

#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class GameScreen;
struct ScreenLayout;

// Makes the screen object of a layout under a parent: ScreenBuilder::Create<GameScreen> unless
// a test puts a subclass that records what it is asked in its place.
using GameScreenFactory = GameScreen& (*)(const ScreenLayout& p_layout, engine::GameObject* p_parent);

// The play screen: the level label and coins at the top, the board of letter boxes, the
// keyboard, and the bottom group (back, hint, submit or not-a-word, skip, help), with the
// board manager wired to all of them.
GameScreen& BuildGameScreen(engine::GameObject& p_parent, GameScreenFactory p_create = nullptr);

} // namespace Tessory::Managers

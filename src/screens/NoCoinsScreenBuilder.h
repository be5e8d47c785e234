#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class NoCoinsScreen;
class ScreensManager;

// The no-coins pop-up: a free hint for a rewarded ad, or no thanks; with its dark underlay. Sets the
// manager's field.
NoCoinsScreen& BuildNoCoinsScreen(ScreensManager& p_screens, engine::GameObject& p_parent);

} // namespace Tessory::Managers

#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class DashboardScreen;
class ScreensManager;

// The home screen: coins at the top right, the game's tiles, the sun of the intelligence
// score and the level with its play button. Sets the manager's dashboard field.
DashboardScreen& BuildDashboardScreen(ScreensManager& p_screens, engine::GameObject& p_parent);

} // namespace Tessory::Managers

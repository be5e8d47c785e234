#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class DashboardScreen;

// The home screen: coins at the top right, the game's tiles, the sun of the intelligence
// score and the level with its play button.
DashboardScreen& BuildDashboardScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers

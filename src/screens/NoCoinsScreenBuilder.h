#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class NoCoinsScreen;

// The no-coins pop-up: a free hint for a rewarded ad, or no thanks; with its dark
// underlay.
NoCoinsScreen& BuildNoCoinsScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers

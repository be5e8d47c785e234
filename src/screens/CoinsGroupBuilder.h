#pragma once

#include "platform/scene/Vector.h"

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class CoinsGroupManager;

// A coins counter as a pill: a gold coin and the rolling amount, named "CoinsGroup" with its
// label "CoinsValueLabel".
CoinsGroupManager& BuildCoinsGroup(engine::GameObject& p_parent, engine::Vec2 p_anchor,
                                   engine::Vec2 p_position);

} // namespace Tessory::Managers

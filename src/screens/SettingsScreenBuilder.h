#pragma once

#include <functional>

#include "platform/scene/Vector.h"

namespace engine {
class GameObject;
} // namespace engine

namespace Tessory::Managers {

class SettingsScreen;

SettingsScreen& BuildSettingsScreen(engine::GameObject& p_parent);

// The gear button, named "SettingsButton"; a tap runs p_action (by default it opens the
// settings pop-up).
engine::GameObject& BuildSettingsButton(engine::GameObject& p_parent, engine::Vec2 p_anchor,
                                        engine::Vec2 p_position, float p_size,
                                        std::function<void()> p_action = {});

} // namespace Tessory::Managers

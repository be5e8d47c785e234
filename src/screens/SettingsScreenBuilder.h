#pragma once

#include <functional>
#include <span>

#include "core/GameSettings.h"
#include "platform/scene/Vector.h"

namespace engine {
class GameObject;
} // namespace engine

namespace Tessory::Managers {

class SettingsScreen;

// The settings card: a row with a switch for each of p_settings, the version and licence lines
// under them and DONE at the bottom; the card grows with the rows.
SettingsScreen&
BuildSettingsScreen(engine::GameObject& p_parent,
                    std::span<const Data::SettingEntry> p_settings = Data::GameSettings::All());

// The gear button, named "SettingsButton"; a tap runs p_action (by default it opens the
// settings pop-up).
engine::GameObject& BuildSettingsButton(engine::GameObject& p_parent, engine::Vec2 p_anchor,
                                        engine::Vec2 p_position, float p_size,
                                        std::function<void()> p_action = {});

} // namespace Tessory::Managers

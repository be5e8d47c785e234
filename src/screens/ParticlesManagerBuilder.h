#pragma once

#include <string>

#include "platform/scene/Vector.h"
#include "platform/ui/ParticleSettings.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

class ParticlesManager;

// Builds the particle effects the screens use.
class ParticlesManagerBuilder {
public:
    ParticlesManagerBuilder() = delete;

    // An emitter object named p_name under p_parent, with its pivot at p_position from the
    // anchor (a point of the parent, 0..1).
    static engine::ParticleSystem& BuildEffect(engine::GameObject& p_parent, std::string p_name,
                                               engine::ParticleSettings p_settings, engine::Vec2 p_anchor,
                                               engine::Vec2 p_position = {0, 0});

    // The confetti that rains over the whole of p_parent (a screen's content): an emitter
    // just above its top edge and the manager that times it, both on "Confetti".
    static ParticlesManager& BuildConfetti(engine::GameObject& p_parent);
};

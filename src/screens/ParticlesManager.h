#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace engine {
class ParticleSystem;
}

// Plays one particle effect for a given time: the result screen's confetti.
class ParticlesManager : public engine::Component {
public:
    explicit ParticlesManager(engine::ParticleSystem* p_particleSystem = nullptr)
        : _particleSystem(p_particleSystem) {}

    // Plays the effect now and stops its emission p_time seconds later. Every call runs on
    // its own, so an earlier call's stop also ends a later call's emission.
    void TriggerByTime(float p_time);

private:
    static engine::Task C_TriggerByTime(engine::ParticleSystem* p_particleSystem, float p_time);

    engine::ParticleSystem* _particleSystem = nullptr;
};

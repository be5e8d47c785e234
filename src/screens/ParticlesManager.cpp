#include "screens/ParticlesManager.h"

#include <memory>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/ui/ParticleSystem.h"

void ParticlesManager::TriggerByTime(float p_time) {
    if (_particleSystem == nullptr) {
        return;
    }
    // NOTE: not bound to this object: a screen that closes within p_time would otherwise
    // leave the effect emitting for ever.
    engine::Tasks::Start(C_TriggerByTime(_particleSystem, p_time));
}

engine::Task ParticlesManager::C_TriggerByTime(engine::ParticleSystem* p_particleSystem, float p_time) {
    const std::weak_ptr<bool> life = p_particleSystem->gameObject().LifeToken();
    p_particleSystem->Play();
    co_await engine::WaitForSeconds{p_time};
    if (const auto alive = life.lock(); alive && *alive) {
        p_particleSystem->Stop();
    }
}

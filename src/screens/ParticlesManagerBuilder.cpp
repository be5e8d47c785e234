/*
 * Builds particle emitters as children of a given object and, for the confetti, adds the manager
 * that times the emission.
 */
#include "screens/ParticlesManagerBuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/ParticleSystem.h"
#include "screens/ParticlesManager.h"

engine::ParticleSystem& ParticlesManagerBuilder::BuildEffect(engine::GameObject& p_parent, std::string p_name,
                                                             engine::ParticleSettings p_settings,
                                                             engine::Vec2 p_anchor, engine::Vec2 p_position) {
    engine::GameObject& object = engine::GameObject::Create(std::move(p_name), &p_parent);
    // Zero size: the emitter's rectangle is a single point, offset from the anchor.
    object.Rect().Place(p_anchor, p_position, {0, 0});
    return object.AddComponent<engine::ParticleSystem>(std::move(p_settings));
}

ParticlesManager& ParticlesManagerBuilder::BuildConfetti(engine::GameObject& p_parent) {
    // Born a little above the top edge, so the strips fall into view.
    engine::ParticleSystem& confetti =
        BuildEffect(p_parent, "Confetti", engine::ParticleSettings::Confetti(), {0.5f, 1}, {0, 60});
    // The manager sits on the same object as the effect it points to, so the two share one
    // lifetime.
    return confetti.gameObject().AddComponent<ParticlesManager>(&confetti);
}

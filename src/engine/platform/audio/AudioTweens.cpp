/*
 * Builds a volume fade from a getter and a setter that hold a raw pointer, so the source must
 * outlive the tween.
 */
#include "platform/audio/AudioTweens.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"

namespace engine::tween {

Tween Volume(AudioSource& p_source, float p_to, float p_duration) {
    AudioSource* source = &p_source;
    return Tweens::To<float>(
        &p_source.gameObject(), [source] { return source->Volume(); },
        [source](float v) { source->SetVolume(v); }, p_to, p_duration);
}

} // namespace engine::tween

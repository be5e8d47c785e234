/*
 * Keeps a group's fader in decibels and turns it into a linear gain on demand, multiplying up the
 * chain of parents.
 */
#include "platform/audio/AudioMixerGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"

namespace engine {

void AudioMixerGroup::SetVolumeDecibels(float p_decibels) {
    const float value = std::isnan(p_decibels) ? 0.0f : std::clamp(p_decibels, MIN_DECIBELS, MAX_DECIBELS);
    if (value == _decibels) {
        return;
    }
    _decibels = value;
    Audio::RefreshGains();
}

float AudioMixerGroup::Gain() const {
    const float own = DecibelsToGain(_decibels);
    return _parent != nullptr ? own * _parent->Gain() : own;
}

float AudioMixerGroup::DecibelsToGain(float p_decibels) {
    // Written as a negated test so that NaN, which fails every comparison, also ends in silence.
    if (!(p_decibels > MIN_DECIBELS)) {
        return 0.0f;
    }
    return std::pow(10.0f, p_decibels / 20.0f);
}

} // namespace engine

/*
 * Ties a component to one back-end channel: the constructor opens the channel and registers with
 * Audio, and the destructor undoes both in reverse order. Playback calls go straight to that
 * channel, while volume and output changes meet in ApplyGain.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"

namespace engine {

AudioSource::AudioSource() : _backend(Audio::Backend()), _channel(_backend->OpenChannel()) {
    Audio::Register(*this);
    ApplyGain();
}

AudioSource::~AudioSource() {
    Audio::Unregister(*this);
    _backend->CloseChannel(_channel);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> p_clip) {
    if (p_clip == _clip) {
        return;
    }
    if (IsPlaying()) {
        // Stopped before the assignment below, which may free the old clip.
        _backend->Stop(_channel);
    }
    _clip = std::move(p_clip);
}

void AudioSource::SetOutput(std::shared_ptr<AudioMixerGroup> p_group) {
    _output = std::move(p_group);
    ApplyGain();
}

void AudioSource::SetVolume(float p_volume) {
    _volume = std::isnan(p_volume) ? 0.0f : std::clamp(p_volume, 0.0f, 1.0f);
    ApplyGain();
}

void AudioSource::Play() {
    _backend->Play(_channel, _clip.get(), _loop);
}

void AudioSource::Stop() {
    _backend->Stop(_channel);
}

bool AudioSource::IsPlaying() const {
    return _backend->IsPlaying(_channel);
}

float AudioSource::EffectiveGain() const {
    return _output ? _volume * _output->Gain() : _volume;
}

void AudioSource::ApplyGain() {
    const float gain = EffectiveGain();
    // Skips the back end when nothing changed. _appliedGain starts at -1, which a volume of 0..1
    // times a group gain cannot equal, so the constructor's call gets through.
    if (gain != _appliedGain) {
        _appliedGain = gain;
        _backend->SetGain(_channel, gain);
    }
}

void AudioSource::OnApplicationPause(bool p_paused) {
    _backend->SetPaused(_channel, p_paused);
}

} // namespace engine

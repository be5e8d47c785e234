#pragma once

#include <memory>

#include "platform/scene/Component.h"

namespace engine {

class AudioBackend;
class AudioClip;
class AudioMixerGroup;

// Plays one clip at a time on a channel of its own, through a mixer group. Playing again
// restarts the clip, so a source never overlaps itself. The sound pauses while the
// application is paused.
class AudioSource final : public Component {
public:
    // Takes a channel of the current back end for the source's whole life.
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    // A new clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> p_clip);
    const std::shared_ptr<AudioMixerGroup>& Output() const { return _output; }
    // Null plays straight to the device.
    void SetOutput(std::shared_ptr<AudioMixerGroup> p_group);
    bool Loop() const { return _loop; }
    // Applies from the next Play.
    void SetLoop(bool p_loop) { _loop = p_loop; }
    float Volume() const { return _volume; }
    // Clamped to 0..1.
    void SetVolume(float p_volume);

    // Starts the clip from its beginning; without a clip the source is silent.
    void Play();
    void Stop();
    bool IsPlaying() const;

    // Volume times the output group's gain: what reaches the device.
    float EffectiveGain() const;
    int Channel() const { return _channel; }

private:
    friend class Audio;
    void ApplyGain();
    void OnApplicationPause(bool p_paused) override;

    std::shared_ptr<AudioBackend> _backend;
    int _channel;
    std::shared_ptr<AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _output;
    bool _loop = false;
    float _volume = 1.0f;
    float _appliedGain = -1.0f;
};

} // namespace engine

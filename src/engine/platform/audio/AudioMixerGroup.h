#pragma once

#include <string>

namespace engine {

// One bus of a mixer: every source routed to it is scaled by its volume and by the
// volumes of the groups above it.
class AudioMixerGroup {
public:
    // The fader's floor: at or below it a group is silent.
    static constexpr float MIN_DECIBELS = -80.0f;
    static constexpr float MAX_DECIBELS = 20.0f;

    AudioMixerGroup(std::string p_name, AudioMixerGroup* p_parent)
        : _name(std::move(p_name)), _parent(p_parent) {}
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& Name() const { return _name; }
    AudioMixerGroup* Parent() const { return _parent; }

    float VolumeDecibels() const { return _decibels; }
    // Clamped to MIN_DECIBELS..MAX_DECIBELS; every source's gain follows at once.
    void SetVolumeDecibels(float p_decibels);

    // Linear gain of this group and the groups above it.
    float Gain() const;

    // 0 dB -> 1, -6.02 dB -> 0.5, MIN_DECIBELS and below -> 0.
    static float DecibelsToGain(float p_decibels);

private:
    std::string _name;
    AudioMixerGroup* _parent;
    float _decibels = 0.0f;
};

} // namespace engine

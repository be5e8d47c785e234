#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioMixerGroup.h"

namespace engine {

// A mixer asset: a master group with child groups, and float parameters exposed by name.
// "MasterVolume" (decibels) is the master group's volume. Groups handed out share the
// mixer's ownership, so a source routed to a group keeps the whole mixer alive.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr std::string_view MASTER_VOLUME = "MasterVolume";

    static std::shared_ptr<AudioMixer> Create(std::string p_name);

    const std::string& Name() const { return _name; }
    std::shared_ptr<AudioMixerGroup> Master();
    // A new group under the master group.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string p_name);
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view p_name);

    // Exposes the volume (decibels) of one of this mixer's groups as a parameter named
    // p_parameter; false for a group of another mixer.
    bool ExposeVolume(std::string p_parameter, AudioMixerGroup& p_group);
    // False, and nothing changes, when no parameter has that name.
    bool SetFloat(std::string_view p_parameter, float p_value);
    bool GetFloat(std::string_view p_parameter, float& p_value) const;

private:
    struct Key {};

public:
    AudioMixer(Key, std::string p_name);

private:
    std::shared_ptr<AudioMixerGroup> Share(AudioMixerGroup& p_group);

    std::string _name;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups; // the master first
    std::map<std::string, AudioMixerGroup*, std::less<>> _exposed;
};

} // namespace engine

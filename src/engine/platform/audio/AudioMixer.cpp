/*
 * Owns a set of volume groups and maps parameter names to them, so that volumes can be set and
 * read by name. The map holds plain pointers: groups are never removed, and each sits in its own
 * allocation, so its address survives growth of the vector. Groups are handed out through Share,
 * which ties their lifetime to the mixer.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

namespace engine {

AudioMixer::AudioMixer(Key, std::string p_name) : _name(std::move(p_name)) {
    // The master must stay at the front, since Master and AddGroup take it from there.
    _groups.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr));
    _exposed.emplace(std::string(MASTER_VOLUME), _groups.front().get());
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string p_name) {
    return std::make_shared<AudioMixer>(Key{}, std::move(p_name));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Share(AudioMixerGroup& p_group) {
    // Aliasing: the group pointer shares the mixer's ownership.
    return std::shared_ptr<AudioMixerGroup>(shared_from_this(), &p_group);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Master() {
    return Share(*_groups.front());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string p_name) {
    _groups.push_back(std::make_unique<AudioMixerGroup>(std::move(p_name), _groups.front().get()));
    return Share(*_groups.back());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view p_name) {
    // Names are not checked for duplicates; the group added first is found.
    for (const auto& group : _groups) {
        if (group->Name() == p_name) {
            return Share(*group);
        }
    }
    return nullptr;
}

bool AudioMixer::ExposeVolume(std::string p_parameter, AudioMixerGroup& p_group) {
    const bool ours =
        std::any_of(_groups.begin(), _groups.end(), [&](const auto& g) { return g.get() == &p_group; });
    if (ours) {
        // An existing name is redirected to the new group, "MasterVolume" included.
        _exposed.insert_or_assign(std::move(p_parameter), &p_group);
    }
    return ours;
}

bool AudioMixer::SetFloat(std::string_view p_parameter, float p_value) {
    const auto it = _exposed.find(p_parameter);
    if (it == _exposed.end()) {
        return false;
    }
    it->second->SetVolumeDecibels(p_value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view p_parameter, float& p_value) const {
    const auto it = _exposed.find(p_parameter);
    if (it == _exposed.end()) {
        return false;
    }
    // p_value is written only on success, so a caller's default survives an unknown name.
    p_value = it->second->VolumeDecibels();
    return true;
}

} // namespace engine

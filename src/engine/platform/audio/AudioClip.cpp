/*
 * Builds clips, either through the current back end's decoder or as silent ones without samples.
 * The back end is chosen at the moment of loading.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"

namespace engine {

// A negative length becomes 0. The shared_ptr<void> keeps the deleter it was made with, so samples
// are freed correctly without their type.
AudioClip::AudioClip(std::string p_name, float p_lengthSeconds, std::shared_ptr<void> p_samples)
    : _name(std::move(p_name)), _length(std::max(0.0f, p_lengthSeconds)), _samples(std::move(p_samples)) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& p_path) {
    return Audio::Backend()->LoadClip(p_path, false);
}

std::shared_ptr<AudioClip> AudioClip::LoadStreamed(const std::filesystem::path& p_path) {
    return Audio::Backend()->LoadClip(p_path, true);
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string p_name, float p_lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(p_name), p_lengthSeconds, nullptr);
}

} // namespace engine

#pragma once

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace Tessory::Managers {

// One entry of the audio manager's lists. clip, loop and volume are set in the editor;
// source is made by the manager at its creation.
class BaseSoundData {
public:
    std::shared_ptr<engine::AudioClip> clip;
    bool loop = false;
    float volume = 1.0f; // 0 to 1
    engine::AudioSource* source = nullptr;

protected:
    BaseSoundData() = default;
};

} // namespace Tessory::Managers

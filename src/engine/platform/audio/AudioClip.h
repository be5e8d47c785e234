#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// Sound data a source plays: a decoded file, or a named silent clip without samples.
// Shared between sources like an asset; the samples are freed with the last holder.
class AudioClip {
public:
    // Decodes a WAV or OGG file through the current back end. The clip is named after the
    // file's stem; a file that cannot be read gives a clip that plays silence, and one error line.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& p_path);
    // The same for long music: played from its file as it goes, never decoded whole.
    static std::shared_ptr<AudioClip> LoadStreamed(const std::filesystem::path& p_path);
    // A clip with a name and a length but no samples: silent on a device, and the recording
    // back end treats it as playing for p_lengthSeconds.
    static std::shared_ptr<AudioClip> Silent(std::string p_name, float p_lengthSeconds = 1.0f);

    // p_samples is back-end data (a chunk, decoded now or later, or a stream), or null for silence.
    AudioClip(std::string p_name, float p_lengthSeconds, std::shared_ptr<void> p_samples);

    const std::string& Name() const { return _name; }
    float Length() const { return _length; }
    bool HasSamples() const { return static_cast<bool>(_samples); }
    void* Samples() const { return _samples.get(); }
    const std::shared_ptr<void>& SamplesOwner() const { return _samples; }

private:
    std::string _name;
    float _length;
    std::shared_ptr<void> _samples;
};

} // namespace engine

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// What a sound file says of its length, read without decoding a sample: a RIFF WAVE file's
// header (the effects), or an Ogg Vorbis file's identification header and the position of its
// last page (the music).
struct SoundHeader {
    int channels = 0;
    int sampleRate = 0;
    long long frames = 0;

    float LengthSeconds() const;

    // The header of p_path; nothing, with a reason in p_error, for a file that is missing,
    // neither WAVE nor Ogg Vorbis, or cut short before the length is known.
    static std::optional<SoundHeader> Read(const std::filesystem::path& p_path, std::string& p_error);
};

} // namespace engine

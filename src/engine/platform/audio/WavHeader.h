#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// What the header of a RIFF WAVE file says, read without decoding a sample: enough to name
// a clip's length before (or instead of) decoding it.
struct WavHeader {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    long long dataBytes = 0;

    float LengthSeconds() const;

    // The header of p_path; nothing, with a reason in p_error, for a file that is missing,
    // not a WAVE file or has no format or data chunk.
    static std::optional<WavHeader> Read(const std::filesystem::path& p_path, std::string& p_error);
};

} // namespace engine

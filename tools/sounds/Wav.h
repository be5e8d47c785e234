#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Dsp.h"

namespace sounds {

// Interleaved 16-bit samples, rounded, exactly as they are stored.
std::vector<std::int16_t> Interleave(const std::vector<const Mono*>& p_channels);

// Writes 16-bit PCM WAV at SAMPLE_RATE, one channel per entry. Throws on failure.
void WriteWav(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels);

struct WavData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples; // interleaved
};

// Reads a 16-bit PCM WAV. Throws with the reason on anything else.
WavData ReadWav(const std::filesystem::path& p_path);

} // namespace sounds

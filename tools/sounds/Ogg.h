#pragma once

#include <filesystem>
#include <vector>

#include "Dsp.h"

namespace sounds {

// Encodes the channels as Ogg Vorbis at p_path with Debian's oggenc (vorbis-tools; scripts/setup-deps
// sounds installs it), through a WAV beside it that is removed afterwards. A fixed stream serial
// number: the same samples and encoder give the same bytes. Throws on failure.
void WriteOgg(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels);

// How far the Ogg Vorbis file at p_path, decoded by the game's own decoder, is from the channels:
// empty when it holds them (same format and length, the coding noise at least
// MIN_SIGNAL_TO_NOISE_DB below the signal), else what differs.
std::string CompareOgg(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels);

// Vorbis at quality 4 keeps the music's coding noise 28 dB under it; another rendering (a changed
// note, a shifted bar) is near 0 dB.
constexpr double MIN_SIGNAL_TO_NOISE_DB = 20.0;
constexpr int OGG_QUALITY = 4;

} // namespace sounds

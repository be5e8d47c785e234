/*
 * Turns rendered channels into a compressed file by running an external encoder as a child
 * process, and measures how far such a file has drifted from a rendering. Writing goes through a
 * temporary WAV, then spawn, wait and cleanup, before any error is thrown. Comparing decodes to
 * interleaved 16-bit samples and rejects on format, then length, then signal-to-noise ratio.
 */
#include "Ogg.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "OggSamples.h"
#include "Wav.h"

extern char** environ;

namespace sounds {

void WriteOgg(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels) {
    const std::filesystem::path wav = p_path.string() + ".encoding.wav";
    WriteWav(wav, p_channels);
    const std::string quality = std::to_string(OGG_QUALITY);
    const std::string input = wav.string();
    const std::string output = p_path.string();
    std::vector<std::string> args = {"oggenc", "--quiet",  "--serial", "1",  "--quality",
                                     quality,  "--output", output,     input};
    std::vector<char*> argv;
    // argv borrows each string's buffer, so args must stay alive and unchanged until the spawn.
    // The closing null marks the end of the list.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "oggenc", nullptr, nullptr, argv.data(), environ);
    int status = 0;
    const bool waited = spawned == 0 && waitpid(child, &status, 0) == child;
    // Removed before the status checks, so a failed spawn or encode leaves no WAV behind.
    std::filesystem::remove(wav);
    if (spawned != 0) {
        throw std::runtime_error("cannot run oggenc (" + std::string(std::strerror(spawned)) +
                                 "); scripts/setup-deps sounds installs it");
    }
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("oggenc failed to encode " + output);
    }
}

std::string CompareOgg(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels) {
    int channels = 0;
    int rate = 0;
    short* raw = nullptr;
    const long frames = fivefold_ogg_samples(p_path.string().c_str(), &channels, &rate, &raw);
    // Frees the decoder's buffer on every return below.
    const std::unique_ptr<short, decltype(&std::free)> samples(raw, &std::free);
    if (frames < 0) {
        return "not an Ogg Vorbis file the game can decode";
    }
    if (channels != static_cast<int>(p_channels.size()) || rate != SAMPLE_RATE) {
        return "format differs";
    }
    const std::vector<std::int16_t> rendered = Interleave(p_channels);
    // frames counts samples per channel, rendered holds all channels: 1000 stereo frames must
    // match 2000 entries. This also keeps the loop's index inside the decoded buffer.
    if (static_cast<std::size_t>(frames) * p_channels.size() != rendered.size()) {
        return "length differs";
    }
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const double wanted = rendered[i];
        const double got = samples.get()[i];
        signal += wanted * wanted;
        noise += (got - wanted) * (got - wanted);
    }
    // Noise energy at 1/100 of the signal's gives 20 dB, which just passes. An exact match would
    // divide by zero, so it gets 999.
    const double snr = noise > 0 ? 10.0 * std::log10(signal / noise) : 999.0;
    if (snr < MIN_SIGNAL_TO_NOISE_DB) {
        return "decodes " + std::to_string(snr) + " dB from the rendering, not " +
               std::to_string(MIN_SIGNAL_TO_NOISE_DB) + " or more";
    }
    return "";
}

} // namespace sounds

// fivefold-sounds: synthesises the game's sound effects as WAV files and its background music as
// Ogg Vorbis (encoded by oggenc).
//
//   fivefold-sounds [OUTPUT_DIR]   writes every clip (default OUTPUT_DIR: data/sounds)
//   fivefold-sounds --check DIR    renders in memory and compares with the files in DIR; exit 1 if
//                                  any clip is missing, an effect differs by more than one step or
//                                  the music decodes too far from the rendering
//
// The output depends on nothing but this code (fixed seeds, no clock) and the encoder's version: a
// rerun writes the same bytes.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "Effects.h"
#include "Music.h"
#include "Ogg.h"
#include "Wav.h"

namespace {

constexpr int CHECK_TOLERANCE = 1; // in 16-bit steps, for last-bit differences of a maths library

struct Output {
    std::string name;
    std::vector<const sounds::Mono*> channels;
    bool ogg = false; // the long music; the effects stay WAV, decoded once into memory

    std::string FileName() const { return name + (ogg ? ".ogg" : ".wav"); }
};

void Report(const std::string& p_name, const sounds::Mono& p_samples) {
    std::printf("%-28s %6.3f s  peak %6.2f dBFS  rms %6.2f dBFS\n", p_name.c_str(),
                static_cast<double>(p_samples.size()) / sounds::SAMPLE_RATE,
                sounds::GainToDb(sounds::Peak(p_samples)), sounds::GainToDb(sounds::Rms(p_samples)));
}

// Empty when the file matches the rendering, else what differs.
std::string Compare(const std::filesystem::path& p_path, const Output& p_output) {
    const sounds::WavData stored = sounds::ReadWav(p_path);
    const std::vector<std::int16_t> rendered = sounds::Interleave(p_output.channels);
    if (stored.channels != static_cast<int>(p_output.channels.size()) ||
        stored.sampleRate != sounds::SAMPLE_RATE) {
        return "format differs";
    }
    if (stored.samples.size() != rendered.size()) {
        return "length differs";
    }
    int worst = 0;
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        worst = std::max(worst, std::abs(stored.samples[i] - rendered[i]));
    }
    return worst > CHECK_TOLERANCE ? "samples differ by up to " + std::to_string(worst) : "";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    if ((check && args.size() != 2) || (!check && args.size() > 1) ||
        (!args.empty() && !check && args[0].starts_with("-"))) {
        std::fprintf(stderr, "usage: fivefold-sounds [OUTPUT_DIR] | --check DIR\n");
        return 2;
    }
    const std::filesystem::path dir = check ? args[1] : (args.empty() ? "data/sounds" : args[0]);
    try {
        const std::vector<sounds::Clip> effects = sounds::RenderEffects();
        const sounds::Stereo music = sounds::RenderMusic();
        std::vector<Output> outputs;
        for (const sounds::Clip& clip : effects) {
            outputs.push_back({clip.name, {&clip.samples}});
        }
        outputs.push_back({"Background", {&music.left, &music.right}, true});

        if (check) {
            int failures = 0;
            for (const Output& output : outputs) {
                const std::string problem = output.ogg
                                                ? sounds::CompareOgg(dir / output.FileName(), output.channels)
                                                : Compare(dir / output.FileName(), output);
                if (!problem.empty()) {
                    std::fprintf(stderr, "fivefold-sounds: %s: %s; rerun fivefold-sounds\n",
                                 output.FileName().c_str(), problem.c_str());
                    ++failures;
                }
            }
            std::printf("%zu clips checked, %d out of date\n", outputs.size(), failures);
            return failures == 0 ? 0 : 1;
        }

        std::filesystem::create_directories(dir);
        for (const Output& output : outputs) {
            if (output.ogg) {
                sounds::WriteOgg(dir / output.FileName(), output.channels);
            } else {
                sounds::WriteWav(dir / output.FileName(), output.channels);
            }
            for (std::size_t c = 0; c < output.channels.size(); ++c) {
                Report(output.channels.size() == 1 ? output.name : output.name + (c == 0 ? " L" : " R"),
                       *output.channels[c]);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fivefold-sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}

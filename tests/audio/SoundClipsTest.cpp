// The shipped sound clips, read back from data/sounds: format, levels, clean edges and the music's
// loop seam. The files are made by tools/sounds; this guards what the game and a player get: the
// effects as WAV, the music as Ogg Vorbis decoded by the mixer's own decoder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OggSamples.h"
#include "audio/E_AudioClipType.h"

namespace fs = std::filesystem;

namespace {

// Every value of the game's sound enum, in enum order, and its music track.
const std::vector<std::string> EFFECT_NAMES(AUDIO_CLIP_TYPE_NAMES.begin(), AUDIO_CLIP_TYPE_NAMES.end());
const char* const MUSIC_NAME = "Background";

constexpr int SAMPLE_RATE = 44100;
constexpr double FULL_SCALE = 32768.0;
constexpr double INTELLIGENCE_TICK_INTERVAL = 0.065; // seconds between restarts of the tick
// The effects as WAV and the music as Ogg Vorbis: the music alone as WAV would be 6 MB.
constexpr std::uintmax_t SOUNDS_BUDGET_BYTES = 5u * 1024u * 1024u / 2u;

// The environment variable wins over the source path compiled in, so one binary can check another
// copy of the assets. It is read on every call, and a variable that is set but empty still counts,
// giving "sounds" relative to the working directory.
fs::path SoundsDir() {
    if (const char* dir = std::getenv("FIVEFOLD_ASSETS_DIR")) {
        return fs::path(dir) / "sounds";
    }
    return fs::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds";
}

// A default Wav is what Load hands back after a failure: no samples, zero channels and a rate of
// 0. Seconds() is then 0.0 / 0, a NaN, which fails every EXPECT_LE or EXPECT_GE it meets.
struct Wav {
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    std::vector<std::vector<std::int16_t>> samples; // one vector per channel

    std::size_t Frames() const { return samples.empty() ? 0 : samples.front().size(); }
    double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

// Little-endian read: 44 AC 00 00 gives 0xAC44, which is 44100. The caller must make sure four
// bytes exist at p_at. Without the cast to unsigned char, a signed char of AC would sign-extend
// and fill the upper bits with ones.
std::uint32_t U32(const std::string& p_bytes, std::size_t p_at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(p_bytes[p_at + i])) << (8u * i);
    }
    return value;
}

// Also little-endian, with two bytes needed at p_at. The result is unsigned: 00 80 gives 32768,
// which ReadWav casts to the sample -32768.
std::uint16_t U16(const std::string& p_bytes, std::size_t p_at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p_bytes[p_at]) |
                                      (static_cast<unsigned char>(p_bytes[p_at + 1]) << 8u));
}

// A small RIFF reader: walks the chunks as a player does, skipping any it does not need.
std::optional<Wav> ReadWav(const fs::path& p_path, std::string& p_error) {
    // Binary mode keeps the bytes as stored; newline translation on some platforms would change
    // both the samples and the size compared below.
    std::ifstream file(p_path, std::ios::binary);
    if (!file) {
        p_error = "cannot open " + p_path.string();
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The length test comes first, so the comparisons and the size field read at offset 4 stay
    // inside the string.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        p_error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The RIFF size counts everything after its own eight-byte header, so a truncated file or one
    // with extra bytes at the end is refused here.
    if (U32(bytes, 4) != bytes.size() - 8) {
        p_error = "RIFF size does not match the file size";
        return std::nullopt;
    }
    Wav wav;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap.
        // Comparing with what is left also avoids body + size, which could overflow where size_t
        // has 32 bits.
        if (size > bytes.size() - body) {
            p_error = "chunk '" + id + "' runs past the end";
            return std::nullopt;
        }
        // The fields after the first three must agree with them: mono 16-bit at 44100 needs a
        // block align of 2 and a byte rate of 88200. A shorter fmt chunk is skipped, which leaves
        // format at 0 and makes the data chunk fail.
        if (id == "fmt " && size >= 16) {
            wav.format = U16(bytes, body);
            wav.channels = U16(bytes, body + 2);
            wav.sampleRate = static_cast<int>(U32(bytes, body + 4));
            wav.bits = U16(bytes, body + 14);
            if (U16(bytes, body + 12) != wav.channels * wav.bits / 8 ||
                U32(bytes, body + 8) !=
                    static_cast<std::uint32_t>(wav.sampleRate * wav.channels * wav.bits / 8)) {
                p_error = "inconsistent block align or byte rate";
                return std::nullopt;
            }
        } else if (id == "data") {
            // The channel test also protects the division below from a zero divisor.
            if (wav.format != 1 || wav.bits != 16 || wav.channels < 1) {
                p_error = "not 16-bit PCM (or no format before the data)";
                return std::nullopt;
            }
            const std::size_t frames = size / (2u * static_cast<std::size_t>(wav.channels));
            // The division rounds down, so multiplying back exposes a remainder: 7 bytes of mono
            // give 3 frames, and 3 * 2 is not 7.
            if (frames * 2u * static_cast<std::size_t>(wav.channels) != size) {
                p_error = "data is not a whole number of frames";
                return std::nullopt;
            }
            wav.samples.assign(static_cast<std::size_t>(wav.channels), std::vector<std::int16_t>(frames));
            for (std::size_t f = 0; f < frames; ++f) {
                for (std::size_t c = 0; c < wav.samples.size(); ++c) {
                    // Frames are interleaved, one sample per channel in turn. In stereo, frame 3
                    // of channel 1 starts 2 * (3 * 2 + 1) = 14 bytes into the body.
                    const std::size_t offset = body + 2u * (f * wav.samples.size() + c);
                    wav.samples[c][f] = static_cast<std::int16_t>(U16(bytes, offset));
                }
            }
            // Reading ends at the first data chunk, so chunks after it are not walked.
            return wav;
        }
        at = body + size + (size & 1u); // chunks are padded to an even size
    }
    p_error = "no data chunk";
    return std::nullopt;
}

// ADD_FAILURE marks the test as failed but does not stop it. The caller goes on with an empty Wav
// and has to assert on channels or samples before it indexes them.
Wav Load(const std::string& p_name) {
    std::string error;
    std::optional<Wav> wav = ReadWav(SoundsDir() / (p_name + ".wav"), error);
    if (!wav) {
        ADD_FAILURE() << p_name << ".wav: " << error;
        return {};
    }
    return *wav;
}

// The music as the game plays it: decoded by the decoder built into the mixer.
Wav LoadMusic() {
    const fs::path path = SoundsDir() / (std::string(MUSIC_NAME) + ".ogg");
    Wav wav;
    short* raw = nullptr;
    const long frames = fivefold_ogg_samples(path.c_str(), &wav.channels, &wav.sampleRate, &raw);
    const std::unique_ptr<short, decltype(&std::free)> samples(raw, &std::free);
    if (frames <= 0 || wav.channels < 1) {
        ADD_FAILURE() << path << ": not an Ogg Vorbis file the mixer decodes";
        return {};
    }
    wav.bits = 16;
    wav.samples.assign(static_cast<std::size_t>(wav.channels),
                       std::vector<std::int16_t>(static_cast<std::size_t>(frames)));
    for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
        for (std::size_t c = 0; c < wav.samples.size(); ++c) {
            wav.samples[c][f] = samples.get()[f * wav.samples.size() + c];
        }
    }
    return wav;
}

double Db(double p_gain) {
    return 20.0 * std::log10(std::max(p_gain, 1e-12));
}

// Takes the half-open range [p_from, p_to), cut to the clip's length, and returns a fraction of
// full scale; an empty range gives 0. The int holds 32768, the magnitude of the lowest sample,
// which an int16_t could not.
double PeakOf(const std::vector<std::int16_t>& p_samples, std::size_t p_from, std::size_t p_to) {
    int peak = 0;
    for (std::size_t i = p_from; i < std::min(p_to, p_samples.size()); ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(p_samples[i])));
    }
    return peak / FULL_SCALE;
}

// Same half-open, clamped range as PeakOf. A constant 16384 gives 0.5. The final test covers an
// empty or reversed range, where the unsigned difference would be zero or wrap around.
double RmsOf(const std::vector<std::int16_t>& p_samples, std::size_t p_from, std::size_t p_to) {
    p_to = std::min(p_to, p_samples.size());
    double sum = 0;
    for (std::size_t i = p_from; i < p_to; ++i) {
        sum += static_cast<double>(p_samples[i]) * p_samples[i];
    }
    return p_to > p_from ? std::sqrt(sum / static_cast<double>(p_to - p_from)) / FULL_SCALE : 0.0;
}

double MeanOf(const std::vector<std::int16_t>& p_samples) {
    double sum = 0;
    for (std::int16_t s : p_samples) {
        sum += s;
    }
    return p_samples.empty() ? 0.0 : sum / static_cast<double>(p_samples.size()) / FULL_SCALE;
}

// Both ends are treated alike: -32767 counts as clipped, as well as -32768.
std::size_t ClippedCount(const std::vector<std::int16_t>& p_samples) {
    return static_cast<std::size_t>(std::count_if(p_samples.begin(), p_samples.end(),
                                                  [](std::int16_t s) { return s >= 32767 || s <= -32767; }));
}

// Rounds to the nearest sample, so 0.00025 s is 11 and 0.01 s is 441. It uses the required rate
// and not the clip's own, so the windows are right only for clips that pass the format test.
std::size_t SamplesFor(double p_seconds) {
    return static_cast<std::size_t>(std::lround(p_seconds * SAMPLE_RATE));
}

// Empty when playing p_channel in a loop joins its end to its start like any two neighbouring
// samples: the step across the seam and the bend of the curve there are no larger than the music's
// own (four times their typical size).
std::string SeamProblem(const std::vector<std::int16_t>& p_channel) {
    const std::size_t n = p_channel.size();
    // Keeps the n - 2 divisors below above zero.
    if (n < 4) {
        return "too short to loop";
    }
    // Wraps any index into the clip. Adding size handles negatives, because % keeps the sign: with
    // n = 4, index -1 becomes (-1 + 4) % 4 = 3.
    auto at = [&](long long p_i) {
        const auto size = static_cast<long long>(n);
        return static_cast<double>(p_channel[static_cast<std::size_t>((p_i % size + size) % size)]);
    };
    double stepSum = 0;
    double bendSum = 0;
    // Stays inside the clip, so the seam does not feed the typical values it is judged against.
    for (long long i = 1; i + 1 < static_cast<long long>(n); ++i) {
        stepSum += (at(i + 1) - at(i)) * (at(i + 1) - at(i));
        // The second difference: 10, 20, 30 gives 0 for a straight line, while 10, 20, 10 gives
        // -20 for a corner.
        const double bend = at(i + 1) - 2 * at(i) + at(i - 1);
        bendSum += bend * bend;
    }
    const double typicalStep = std::sqrt(stepSum / static_cast<double>(n - 2));
    const double typicalBend = std::sqrt(bendSum / static_cast<double>(n - 2));
    const auto last = static_cast<long long>(n) - 1;
    const double step = std::fabs(at(0) - at(last));
    // Two triples of neighbours span the seam, one centred on the last sample and one on the
    // first; the worse counts. This finds a kink even where the two levels meet.
    const double bend =
        std::max(std::fabs(at(0) - 2 * at(last) + at(last - 1)), std::fabs(at(1) - 2 * at(0) + at(last)));
    // Strictly greater, so a constant channel, where every value here is 0, passes.
    if (step > 4 * typicalStep) {
        return "step across the seam " + std::to_string(step) + " against a typical " +
               std::to_string(typicalStep);
    }
    if (bend > 4 * typicalBend) {
        return "bend at the seam " + std::to_string(bend) + " against a typical " +
               std::to_string(typicalBend);
    }
    return "";
}

} // namespace

TEST(SoundClipsTest, EverySoundAndTheMusicHaveAClipInThePlayableFormat) {
    for (const std::string& name : EFFECT_NAMES) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(SoundsDir() / (name + ".wav")));
        const Wav wav = Load(name);
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.sampleRate, SAMPLE_RATE);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_GT(wav.Frames(), 0u);
    }
    const Wav music = LoadMusic();
    EXPECT_EQ(music.sampleRate, SAMPLE_RATE);
    EXPECT_TRUE(music.channels == 1 || music.channels == 2) << music.channels;
    EXPECT_GT(music.Frames(), 0u);
    EXPECT_FALSE(fs::exists(SoundsDir() / (std::string(MUSIC_NAME) + ".wav")))
        << "the music ships once, as Ogg";
}

TEST(SoundClipsTest, ShippedSoundsStayWithinTheirSizeBudget) {
    std::uintmax_t total = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SoundsDir())) {
        // Counts every regular file directly in the folder, whatever its type, and does not enter
        // subfolders.
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    EXPECT_LE(total, SOUNDS_BUDGET_BYTES);
}

class EffectClipTest : public ::testing::TestWithParam<std::string> {};

// Peak-normalised to about -3 dBFS, no clipped or offset samples, and edges that start from and
// return to silence: no click when the clip starts, ends or is restarted.
TEST_P(EffectClipTest, IsNormalisedCentredAndClickFree) {
    const Wav wav = Load(GetParam());
    // After a failed Load there are no channels, and front() on the empty vector would be
    // undefined.
    ASSERT_EQ(wav.channels, 1);
    const std::vector<std::int16_t>& s = wav.samples.front();
    // More than 882 samples are needed so that s.size() - SamplesFor(0.01) below cannot wrap.
    ASSERT_GT(s.size(), SamplesFor(0.02));

    EXPECT_GE(wav.Seconds(), 0.03);
    EXPECT_LE(wav.Seconds(), 3.5);

    // The window allows a largest sample of roughly 21900 to 24570.
    const double peak = Db(PeakOf(s, 0, s.size()));
    EXPECT_GE(peak, -3.5);
    EXPECT_LE(peak, -2.5);
    EXPECT_EQ(ClippedCount(s), 0u);
    EXPECT_LT(std::fabs(MeanOf(s)), 1e-4);

    EXPECT_LE(std::abs(s.front()), 32); // about -60 dBFS
    EXPECT_LE(std::abs(s.back()), 32);
    // The first 11 samples must stay within a tenth of full scale, and the last 441 within a
    // hundredth.
    EXPECT_LE(Db(PeakOf(s, 0, SamplesFor(0.00025))), -20.0) << "starts with a jump";
    EXPECT_LE(Db(PeakOf(s, s.size() - SamplesFor(0.01), s.size())), -40.0) << "ends before it has faded";
}

// The clip name becomes the test's suffix, so names must be unique and made of characters
// GoogleTest accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(AllSounds, EffectClipTest, ::testing::ValuesIn(EFFECT_NAMES),
                         [](const ::testing::TestParamInfo<std::string>& p_info) { return p_info.param; });

// The counter restarts the tick every 65 ms; a longer clip would be cut mid-wave on every restart.
TEST(SoundClipsTest, IntelligenceTickIsOverBeforeItsNextRestart) {
    const Wav wav = Load("IntelligenceIncreaseStart");
    // At 44100 Hz this allows at most 2866 frames.
    EXPECT_LE(wav.Seconds(), INTELLIGENCE_TICK_INTERVAL);
}

TEST(SoundClipsTest, MusicIsAQuietSeamlessLoop) {
    const Wav wav = LoadMusic();
    ASSERT_GE(wav.channels, 1);
    EXPECT_GE(wav.Seconds(), 30.0);

    double power = 0;
    for (const std::vector<std::int16_t>& channel : wav.samples) {
        const double rms = RmsOf(channel, 0, channel.size());
        power += rms * rms / static_cast<double>(wav.samples.size());
    }
    const double rmsDb = Db(std::sqrt(power));
    EXPECT_GE(rmsDb, -15.5);
    EXPECT_LE(rmsDb, -12.5);

    for (std::size_t c = 0; c < wav.samples.size(); ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const std::vector<std::int16_t>& s = wav.samples[c];
        EXPECT_LE(Db(PeakOf(s, 0, s.size())), -1.0);
        EXPECT_EQ(ClippedCount(s), 0u);
        EXPECT_LT(std::fabs(MeanOf(s)), 1e-4);
        EXPECT_EQ(SeamProblem(s), "");
        // No fade at either end: the loop must not dip where it wraps.
        const double overall = Db(RmsOf(s, 0, s.size()));
        EXPECT_GE(Db(RmsOf(s, 0, SamplesFor(0.1))), overall - 6.0);
        EXPECT_GE(Db(RmsOf(s, s.size() - SamplesFor(0.1), s.size())), overall - 6.0);
    }
}

// The seam check itself: the same music cut 5 ms short no longer joins.
TEST(SoundClipsTest, SeamCheckCatchesALoopCutShort) {
    const Wav wav = LoadMusic();
    ASSERT_FALSE(wav.samples.empty());
    std::vector<std::int16_t> cut = wav.samples.front();
    ASSERT_GT(cut.size(), SamplesFor(1.0));
    cut.resize(cut.size() - SamplesFor(0.005));
    EXPECT_NE(SeamProblem(cut), "");
}

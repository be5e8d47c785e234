#include "Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Voices.h"

namespace sounds {

namespace {

constexpr double BEAT = 60.0 / MUSIC_BPM;
constexpr double MUSIC_RMS_DB = -14.0;
constexpr double MUSIC_CEILING_DB = -1.5;

struct PadChord {
    double beat;  // from the start of the loop
    double beats; // how long it is held
    std::array<int, 4> notes;
};

// Fmaj7 Am7 Bbmaj7 C | Fmaj7 Dm7 Bbmaj7 C | Dm7 Am7 Bbmaj7 Csus4-C, back to F.
using Voicing = std::array<int, 4>;
constexpr Voicing FMAJ7{53, 57, 60, 64}, AM7{57, 60, 64, 67}, BBMAJ7{58, 62, 65, 69}, CMAJ{55, 60, 64, 67},
    DM7{57, 60, 62, 65}, CSUS4{55, 60, 65, 67};

std::vector<PadChord> Chords() {
    const Voicing bars[] = {FMAJ7, AM7, BBMAJ7, CMAJ, FMAJ7, DM7, BBMAJ7, CMAJ, DM7, AM7, BBMAJ7};
    std::vector<PadChord> chords;
    for (std::size_t bar = 0; bar < std::size(bars); ++bar) {
        chords.push_back({static_cast<double>(bar) * 4.0, 4.0, bars[bar]});
    }
    // The last bar suspends, then resolves into the first.
    chords.push_back({44.0, 2.0, CSUS4});
    chords.push_back({46.0, 2.0, CMAJ});
    return chords;
}

// Bass root and fifth of each bar.
constexpr int BASS[MUSIC_BARS][2] = {{41, 48}, {45, 52}, {46, 53}, {48, 43}, {41, 48}, {50, 45},
                                     {46, 53}, {48, 43}, {50, 45}, {45, 52}, {46, 53}, {48, 43}};

struct Note {
    double beat; // within its bar
    int midi;
    double beats;
};

// The melody, bar by bar, on F G A C D only.
const std::vector<std::vector<Note>> MELODY = {
    {{0, 72, 1}, {1, 77, 1}, {2, 81, 1.5}, {3.5, 79, 0.5}},
    {{0, 84, 1.5}, {1.5, 81, 0.5}, {2, 79, 2}},
    {{0, 77, 1}, {1, 74, 1}, {2, 77, 1}, {3, 79, 1}},
    {{0, 79, 2}, {2, 72, 1}, {3, 74, 1}},
    {{0, 72, 1}, {1, 77, 1}, {2, 81, 1}, {3, 84, 1}},
    {{0, 86, 1.5}, {1.5, 84, 0.5}, {2, 81, 2}},
    {{0, 79, 1}, {1, 77, 1}, {2, 74, 1}, {3, 77, 1}},
    {{0, 79, 2.5}, {2.5, 77, 0.5}, {3, 79, 1}},
    {{0, 81, 2}, {2, 86, 1}, {3, 84, 1}},
    {{0, 84, 2}, {2, 81, 1}, {3, 79, 1}},
    {{0, 77, 1.5}, {1.5, 79, 0.5}, {2, 81, 2}},
    {{0, 79, 3}, {3.5, 74, 0.5}},
};

// A soft band-limited wave for the pads: harmonics falling off faster than a saw's.
class Wavetable {
public:
    Wavetable() : _table(SIZE + 1) {
        for (int i = 0; i <= SIZE; ++i) {
            double sum = 0;
            for (int h = 1; h <= 12; ++h) {
                sum += std::sin(2 * PI * h * i / SIZE) / std::pow(h, 1.7);
            }
            _table[static_cast<std::size_t>(i)] = static_cast<float>(sum * 0.6);
        }
    }
    float At(double p_phase) const {
        const double x = (p_phase - std::floor(p_phase)) * SIZE;
        const auto i = static_cast<std::size_t>(x);
        const double frac = x - static_cast<double>(i);
        return static_cast<float>(_table[i] + (_table[i + 1] - _table[i]) * frac);
    }

private:
    static constexpr int SIZE = 4096;
    std::vector<float> _table;
};

// Three slightly detuned voices spread across the stereo field, slow to rise and slow to fade.
void AddPadNote(Stereo& p_out, const Wavetable& p_wave, double p_start, double p_seconds, double p_hz,
                Rng& p_rng) {
    constexpr double ATTACK = 1.2;
    constexpr double RELEASE = 1.8;
    constexpr double DETUNE_CENTS[] = {-7.0, 0.0, 7.0};
    constexpr double PAN[] = {-0.7, 0.0, 0.7};
    const double length = p_seconds + RELEASE;
    const std::size_t count = Samples(length);
    const auto size = static_cast<long long>(p_out.left.size());
    const long long first = std::llround(p_start * SAMPLE_RATE);
    for (int v = 0; v < 3; ++v) {
        const double hz = p_hz * std::pow(2.0, DETUNE_CENTS[v] / 1200.0);
        const double angle = (PAN[v] + 1.0) * PI / 4.0;
        const double left = std::cos(angle) * 0.1;
        const double right = std::sin(angle) * 0.1;
        double phase = p_rng.Uniform();
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            const double s = p_wave.At(phase) * Envelope(t, ATTACK, 0.0, 0.0, length, RELEASE);
            phase += hz / SAMPLE_RATE;
            const auto at = static_cast<std::size_t>((first + static_cast<long long>(i)) % size);
            p_out.left[at] += static_cast<float>(s * left);
            p_out.right[at] += static_cast<float>(s * right);
        }
    }
}

Tone Pluck(double p_hz, double p_seconds, double p_gain) {
    Tone tone;
    tone.freq = p_hz;
    tone.attack = 0.004;
    tone.decay = 0.6;
    tone.length = p_seconds + 1.0;
    tone.release = 0.35;
    tone.gain = p_gain;
    tone.partials = {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.5}, {3.0, 0.06, 0.3}};
    tone.fmRatio = 1.0;
    tone.fmIndex = 1.4;
    tone.fmDecay = 0.15;
    return tone;
}

Tone BassNote(int p_midi, double p_seconds, double p_gain) {
    Tone tone;
    tone.freq = MidiToHz(p_midi);
    tone.attack = 0.05;
    tone.decay = 2.5;
    tone.length = p_seconds + 0.3;
    tone.release = 0.3;
    tone.gain = p_gain;
    tone.partials = {{1.0, 1.0, 1.0}, {2.0, 0.3, 0.8}, {3.0, 0.08, 0.6}};
    return tone;
}

// Runs a stateful processor over the loop p_passes times and keeps the last pass: the steady state
// a looping player hears, whose last sample leads into its first.
template <typename Step>
void Looped(std::size_t p_length, int p_passes, Step&& p_step) {
    for (int pass = 0; pass < p_passes; ++pass) {
        for (std::size_t i = 0; i < p_length; ++i) {
            p_step(i);
        }
    }
}

void FilterLooped(Mono& p_signal, Biquad p_filter) {
    Mono out(p_signal.size());
    Looped(p_signal.size(), 2, [&](std::size_t i) { out[i] = p_filter.Process(p_signal[i]); });
    p_signal = std::move(out);
}

// Look-ahead peak limiter for the loop: the gain dips smoothly around the few peaks above p_ceiling
// and recovers over about 60 ms. Inaudible on a bed that rarely reaches the ceiling.
void LimitLooped(Stereo& p_mix, double p_ceiling) {
    const std::size_t n = p_mix.left.size();
    const std::size_t reach = Samples(0.005);
    auto wrapped = [n](std::size_t p_i, long long p_offset) {
        const auto size = static_cast<long long>(n);
        return static_cast<std::size_t>(((static_cast<long long>(p_i) + p_offset) % size + size) % size);
    };
    // The gain each sample needs, held over `reach` on both sides.
    std::vector<double> hold(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double level = std::max(std::fabs(p_mix.left[i]), std::fabs(p_mix.right[i]));
        if (level <= p_ceiling) {
            continue;
        }
        const auto span = static_cast<long long>(reach);
        for (long long d = -span; d <= span; ++d) {
            double& gain = hold[wrapped(i, d)];
            gain = std::min(gain, p_ceiling / level);
        }
    }
    // A moving mean over the same reach: every held value it averages covers sample i, so the mean
    // never lets sample i over the ceiling.
    std::vector<double> smooth(n);
    const auto span = static_cast<long long>(reach);
    double sum = 0;
    for (long long d = -span; d <= span; ++d) {
        sum += hold[wrapped(0, d)];
    }
    for (std::size_t i = 0; i < n; ++i) {
        smooth[i] = sum / static_cast<double>(2 * reach + 1);
        sum += hold[wrapped(i, span + 1)] - hold[wrapped(i, -span)];
    }
    const double recover = 1.0 / (0.06 * SAMPLE_RATE);
    double gain = 1.0;
    Looped(n, 2, [&](std::size_t i) {
        gain = std::min(smooth[i], gain + (1.0 - gain) * recover);
        p_mix.left[i] = static_cast<float>(p_mix.left[i] * gain);
        p_mix.right[i] = static_cast<float>(p_mix.right[i] * gain);
    });
}

} // namespace

Stereo RenderMusic() {
    const std::size_t length = Samples(MUSIC_SECONDS);
    const Wavetable wave;
    Rng rng(2024);

    Stereo pad{Mono(length, 0.0f), Mono(length, 0.0f)};
    for (const PadChord& chord : Chords()) {
        for (int note : chord.notes) {
            AddPadNote(pad, wave, chord.beat * BEAT, chord.beats * BEAT, MidiToHz(note), rng);
        }
    }
    FilterLooped(pad.left, Biquad::LowPass(1900, 0.6));
    FilterLooped(pad.right, Biquad::LowPass(1900, 0.6));

    Mono bass(length, 0.0f);
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        const double start = bar * 4 * BEAT;
        AddTone(bass, start, BassNote(BASS[bar][0], 2 * BEAT, 0.26), true);
        AddTone(bass, start + 2 * BEAT, BassNote(BASS[bar][1], 1.5 * BEAT, 0.2), true);
        AddTone(bass, start + 3.5 * BEAT, BassNote(BASS[bar][0], 0.5 * BEAT, 0.14), true);
    }

    Mono melody(length, 0.0f);
    Mono bells(length, 0.0f);
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        for (const Note& note : MELODY[static_cast<std::size_t>(bar)]) {
            // A hand is never exact: a few milliseconds and a little weight either way.
            const double start = (bar * 4 + note.beat) * BEAT + rng.Range(-0.006, 0.006);
            const double gain = 0.3 * rng.Range(0.88, 1.0) * (note.beat == 0 ? 1.0 : 0.9);
            AddTone(melody, start, Pluck(MidiToHz(note.midi), note.beats * BEAT, gain), true);
            if (bar >= 8) { // the last phrase lifts with a quiet octave above
                AddTone(bells, start, Bell(MidiToHz(note.midi + 12), gain * 0.22, 0.35), true);
            }
        }
    }

    Mono shaker(length, 0.0f);
    for (int step = 0; step < MUSIC_BARS * 8; ++step) {
        Noise shake;
        shake.length = 0.12;
        shake.attack = 0.008;
        shake.decay = 0.03;
        shake.release = 0.04;
        shake.mode = Svf::Mode::High;
        shake.cutoff = 6500;
        shake.q = 0.7;
        const double accent = step % 2 == 1 ? 1.0 : 0.5;
        const double phrase = step < 32 ? 0.6 : 1.0;
        shake.gain = 0.1 * accent * phrase * rng.Range(0.8, 1.0);
        shake.seed = 1000 + static_cast<std::uint64_t>(step);
        AddNoise(shaker, step * 0.5 * BEAT + rng.Range(-0.004, 0.004), shake, true);
    }

    // Dotted-eighth ping-pong echo on the melody, darkened on every repeat.
    Stereo echo{Mono(length, 0.0f), Mono(length, 0.0f)};
    {
        const std::size_t delay = Samples(0.75 * BEAT);
        std::vector<float> lineLeft(delay, 0.0f), lineRight(delay, 0.0f);
        std::size_t index = 0;
        float dark = 0;
        Looped(length, 3, [&](std::size_t i) {
            const float outLeft = lineLeft[index];
            const float outRight = lineRight[index];
            dark += 0.35f * (outRight - dark);
            lineLeft[index] = melody[i] + 0.38f * dark;
            lineRight[index] = outLeft;
            index = (index + 1) % delay;
            echo.left[i] = outLeft * 0.3f;
            echo.right[i] = outRight * 0.3f;
        });
    }

    // One shared room for everything but the bass.
    Stereo room{Mono(length, 0.0f), Mono(length, 0.0f)};
    {
        Reverb reverb(0.75, 0.55, 1.0);
        Looped(length, 2, [&](std::size_t i) {
            const float send = 0.25f * (pad.left[i] + pad.right[i]) + 0.5f * melody[i] + 0.5f * bells[i] +
                               0.25f * (echo.left[i] + echo.right[i]) + 0.3f * shaker[i];
            reverb.Process(send, room.left[i], room.right[i]);
        });
    }

    Stereo mix{Mono(length, 0.0f), Mono(length, 0.0f)};
    for (std::size_t i = 0; i < length; ++i) {
        mix.left[i] = pad.left[i] + 0.8f * melody[i] + 0.6f * bells[i] + echo.left[i] + bass[i] +
                      0.7f * shaker[i] + 0.35f * room.left[i];
        mix.right[i] = pad.right[i] + 0.9f * melody[i] + 0.8f * bells[i] + echo.right[i] + bass[i] +
                       0.9f * shaker[i] + 0.35f * room.right[i];
    }
    for (Mono* channel : {&mix.left, &mix.right}) {
        FilterLooped(*channel, Biquad::HighPass(30, 0.707));
        FilterLooped(*channel, Biquad::LowPass(12000, 0.6));
        double mean = 0;
        for (float s : *channel) {
            mean += s;
        }
        mean /= static_cast<double>(channel->size());
        for (float& s : *channel) {
            s = static_cast<float>(s - mean);
        }
    }

    const double rms = std::sqrt(0.5 * (Rms(mix.left) * Rms(mix.left) + Rms(mix.right) * Rms(mix.right)));
    const double gain = DbToGain(MUSIC_RMS_DB) / std::max(rms, 1e-9);
    for (Mono* channel : {&mix.left, &mix.right}) {
        for (float& s : *channel) {
            s = static_cast<float>(s * gain);
        }
    }
    LimitLooped(mix, DbToGain(MUSIC_CEILING_DB));
    return mix;
}

} // namespace sounds

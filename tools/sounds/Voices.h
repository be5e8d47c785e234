#pragma once

#include <cstdint>
#include <vector>

#include "Dsp.h"

namespace sounds {

// One sine partial of a tone, as a ratio of its pitch.
struct Partial {
    double ratio = 1.0;
    double amp = 1.0;
    double decayScale = 1.0; // higher partials usually die sooner
};

// An additive tone with an optional phase-modulation (FM) bite on every partial.
struct Tone {
    double freq = 440.0;
    double freqTo = 0.0; // glide target in Hz; 0 keeps the pitch
    double glide = 0.0;  // glide time constant, seconds
    double attack = 0.002;
    double hold = 0.0;
    double decay = 0.3; // amplitude time constant after attack and hold; 0 sustains
    double length = 1.0;
    double release = 0.02; // raised-cosine fade at the end of `length`
    double gain = 1.0;
    std::vector<Partial> partials = std::vector<Partial>(1); // the fundamental alone
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmDecay = 0.1; // index time constant
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
};

// A burst of filtered white noise whose filter can sweep.
struct Noise {
    double length = 0.1;
    double attack = 0.001;
    double decay = 0.02; // 0 sustains
    double release = 0.01;
    double gain = 1.0;
    Svf::Mode mode = Svf::Mode::Band;
    double cutoff = 2000.0;
    double cutoffTo = 0.0; // 0 keeps the cutoff
    double sweep = 0.1;    // seconds to reach cutoffTo (geometric)
    double q = 1.0;
    std::uint64_t seed = 1;
};

// Mixes the voice into p_out at p_start seconds. With p_wrap the part past the end continues at the
// start (a looping track); without it, the part past the end is dropped.
void AddTone(Mono& p_out, double p_start, const Tone& p_tone, bool p_wrap = false);
void AddNoise(Mono& p_out, double p_start, const Noise& p_noise, bool p_wrap = false);

// Envelope shared by the voices: raised-cosine attack, hold, exponential decay, raised-cosine release.
double Envelope(double p_t, double p_attack, double p_hold, double p_decay, double p_length,
                double p_release);

// Voice presets the effects and the music share.
Tone Bell(double p_hz, double p_gain, double p_decay);
Tone Marimba(double p_hz, double p_gain, double p_decay);
Tone Blip(double p_fromHz, double p_toHz, double p_glide, double p_gain, double p_decay);

} // namespace sounds

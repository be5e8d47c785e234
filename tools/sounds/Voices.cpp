/*
 * Synthesises tones and filtered noise bursts and adds them into a caller's mono buffer. Both
 * renderers take the same path: turn the start time into a sample index, compute a raw sample,
 * shape it with the shared envelope, then pass it to one mixing helper that wraps or drops
 * positions outside the buffer. The presets only fill in a Tone, which sounds once it is given to
 * the tone renderer. Samples are summed, not overwritten, so voices can overlap.
 */
#include "Voices.h"

#include <algorithm>
#include <cmath>

namespace sounds {

namespace {

// Writes one sample at offset p_index from p_first, honouring the wrap rule.
void Mix(Mono& p_out, long long p_first, std::size_t p_index, double p_value, bool p_wrap) {
    const auto size = static_cast<long long>(p_out.size());
    long long at = p_first + static_cast<long long>(p_index);
    if (p_wrap) {
        // % keeps the sign of its left side, so the second step lifts negative positions: with
        // size 100, -3 stays -3, then becomes 97. A note starting just before zero thus lands at
        // the end of the loop. The size must not be zero, which the callers ensure by returning
        // early on an empty buffer.
        at = ((at % size) + size) % size;
    } else if (at < 0 || at >= size) {
        return;
    }
    p_out[static_cast<std::size_t>(at)] += static_cast<float>(p_value);
}

} // namespace

double Envelope(double p_t, double p_attack, double p_hold, double p_decay, double p_length,
                double p_release) {
    if (p_t < 0 || p_t >= p_length) {
        return 0;
    }
    double env = 1;
    if (p_t < p_attack) {
        env = 0.5 - 0.5 * std::cos(PI * p_t / p_attack);
    } else if (p_decay > 0 && p_t > p_attack + p_hold) {
        // Time counts from the end of the hold, so the curve starts at 1 and joins the attack's
        // peak without a step.
        env = std::exp(-(p_t - p_attack - p_hold) / p_decay);
    }
    const double releaseStart = p_length - p_release;
    if (p_release > 0 && p_t > releaseStart) {
        // Scales the level instead of replacing it, so the fade starts from wherever the decay has
        // got to and reaches 0 at p_length.
        env *= 0.5 + 0.5 * std::cos(PI * (p_t - releaseStart) / p_release);
    }
    return env;
}

void AddTone(Mono& p_out, double p_start, const Tone& p_tone, bool p_wrap) {
    if (p_out.empty()) {
        return;
    }
    const long long first = std::llround(p_start * SAMPLE_RATE);
    const std::size_t count = Samples(p_tone.length);
    const double dt = 1.0 / SAMPLE_RATE;
    // A glide runs between the two pitches, so the higher one decides which partials are dropped.
    // An unused freqTo of 0 leaves freq as the maximum.
    const double highest = std::max(p_tone.freq, p_tone.freqTo);

    struct Running {
        Partial partial;
        double phase = 0;
        double level = 1;
        double step = 1;
    };
    std::vector<Running> partials;
    for (const Partial& partial : p_tone.partials) {
        // Partials above the audible band would only fold back as aliases.
        if (partial.ratio * highest >= 0.45 * SAMPLE_RATE) {
            continue;
        }
        const double decay = p_tone.decay * partial.decayScale;
        // One multiplication per sample by this factor follows exp(-t / decay) without calling exp
        // each time. A decay of 0 gives 1.0, which sustains.
        partials.push_back({partial, 0, 1, decay > 0 ? std::exp(-dt / decay) : 1.0});
    }
    const double decayStart = p_tone.attack + p_tone.hold;
    const double fmStep = p_tone.fmDecay > 0 ? std::exp(-dt / p_tone.fmDecay) : 1.0;
    double fmLevel = p_tone.fmIndex;
    double modPhase = 0;

    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        double freq = p_tone.freq;
        if (p_tone.freqTo > 0 && p_tone.glide > 0) {
            // After one glide time about 37% of the distance is left: from 400 to 800 Hz, the
            // pitch is then about 653 Hz.
            freq = p_tone.freqTo + (p_tone.freq - p_tone.freqTo) * std::exp(-t / p_tone.glide);
        }
        if (p_tone.vibratoHz > 0) {
            freq *= std::pow(2.0, p_tone.vibratoCents / 1200.0 * std::sin(2 * PI * p_tone.vibratoHz * t));
        }
        const double mod = fmLevel > 0 ? fmLevel * std::sin(2 * PI * modPhase) : 0.0;
        double sum = 0;
        for (Running& running : partials) {
            sum += running.partial.amp * running.level * std::sin(2 * PI * running.phase + mod);
            // Phase is accumulated, not computed from t, so a gliding or wavering pitch bends the
            // wave without jumps.
            running.phase += freq * running.partial.ratio * dt;
            if (t > decayStart) {
                running.level *= running.step;
            }
        }
        modPhase += freq * p_tone.fmRatio * dt;
        fmLevel *= fmStep;
        // Decay is passed as 0 because each partial already fades through its own level; passing
        // it here would apply it twice.
        const double env = Envelope(t, p_tone.attack, p_tone.hold, 0.0, p_tone.length, p_tone.release);
        Mix(p_out, first, i, sum * env * p_tone.gain, p_wrap);
    }
}

void AddNoise(Mono& p_out, double p_start, const Noise& p_noise, bool p_wrap) {
    if (p_out.empty()) {
        return;
    }
    const long long first = std::llround(p_start * SAMPLE_RATE);
    const std::size_t count = Samples(p_noise.length);
    const double dt = 1.0 / SAMPLE_RATE;
    Rng rng(p_noise.seed);
    Svf filter(p_noise.mode, p_noise.q);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dt;
        double cutoff = p_noise.cutoff;
        if (p_noise.cutoffTo > 0) {
            // The lower bound dt avoids dividing by a sweep of 0, and the cap at 1 holds the
            // cutoff once it arrives. Halfway from 500 to 2000 Hz the cutoff is 1000 Hz.
            const double x = std::min(1.0, t / std::max(p_noise.sweep, dt));
            cutoff = p_noise.cutoff * std::pow(p_noise.cutoffTo / p_noise.cutoff, x);
        }
        const double env = Envelope(t, p_noise.attack, 0.0, p_noise.decay, p_noise.length, p_noise.release);
        const float filtered = filter.Process(static_cast<float>(rng.Bipolar()), cutoff);
        Mix(p_out, first, i, filtered * env * p_noise.gain, p_wrap);
    }
}

Tone Bell(double p_hz, double p_gain, double p_decay) {
    Tone tone;
    tone.freq = p_hz;
    tone.attack = 0.002;
    tone.decay = p_decay;
    // After six time constants the fundamental is down to about 0.25%, so ending there is barely
    // heard.
    tone.length = p_decay * 6.0;
    tone.release = std::min(0.1, p_decay);
    tone.gain = p_gain;
    // Slightly inharmonic upper partials give the glassy chime; they fade first.
    tone.partials = {
        {1.0, 1.0, 1.0}, {2.0, 0.32, 0.55}, {3.01, 0.12, 0.35}, {4.18, 0.07, 0.22}, {5.43, 0.035, 0.15}};
    tone.fmRatio = 3.5;
    tone.fmIndex = 0.35;
    tone.fmDecay = p_decay * 0.25;
    return tone;
}

Tone Marimba(double p_hz, double p_gain, double p_decay) {
    Tone tone;
    tone.freq = p_hz;
    tone.attack = 0.003;
    tone.decay = p_decay;
    tone.length = p_decay * 6.0;
    tone.release = std::min(0.08, p_decay);
    tone.gain = p_gain;
    // Wooden bars ring at about 1 : 4 : 10; the upper modes are short knocks.
    tone.partials = {{1.0, 1.0, 1.0}, {3.93, 0.18, 0.25}, {9.2, 0.05, 0.1}};
    tone.fmRatio = 1.0;
    tone.fmIndex = 0.6;
    tone.fmDecay = p_decay * 0.2;
    return tone;
}

// The glide runs only if both p_toHz and p_glide are above 0; otherwise the pitch stays at
// p_fromHz.
Tone Blip(double p_fromHz, double p_toHz, double p_glide, double p_gain, double p_decay) {
    Tone tone;
    tone.freq = p_fromHz;
    tone.freqTo = p_toHz;
    tone.glide = p_glide;
    tone.attack = 0.0015;
    tone.decay = p_decay;
    tone.length = p_decay * 6.0;
    tone.release = std::min(0.03, p_decay);
    tone.gain = p_gain;
    tone.partials = {{1.0, 1.0, 1.0}, {2.0, 0.12, 0.5}};
    return tone;
}

} // namespace sounds

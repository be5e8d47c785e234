/*
 * Sound maths at the fixed SAMPLE_RATE: unit conversions, edits of a whole mono buffer in place,
 * and small objects that take one sample per call. The filters and the reverb carry state from
 * call to call, so each signal needs its own instance and must be fed in order. The buffer edits
 * depend on their order: trimming cuts off a faded end, so it comes before the fade, and
 * normalising comes last because the other edits change the peak.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace sounds {

// Rounds to the nearest sample and treats negative times as zero: 0.0003 s is 13.23, so 13
// samples.
std::size_t Samples(double p_seconds) {
    return static_cast<std::size_t>(std::llround(std::max(0.0, p_seconds) * SAMPLE_RATE));
}

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880. Fractional notes work too.
double MidiToHz(double p_note) {
    return 440.0 * std::pow(2.0, (p_note - 69.0) / 12.0);
}
double DbToGain(double p_db) {
    return std::pow(10.0, p_db / 20.0);
}
// The lower bound keeps log10 away from zero, so silence reads as -240 dB rather than minus
// infinity.
double GainToDb(double p_gain) {
    return 20.0 * std::log10(std::max(p_gain, 1e-12));
}

double Peak(const Mono& p_signal) {
    double peak = 0;
    for (float s : p_signal) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
    }
    return peak;
}

double Rms(const Mono& p_signal) {
    if (p_signal.empty()) {
        return 0;
    }
    // Summed in double, so small squares are not lost in a long clip.
    double sum = 0;
    for (float s : p_signal) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(p_signal.size()));
}

void FadeEdges(Mono& p_signal, double p_fadeInSeconds, double p_fadeOutSeconds) {
    const std::size_t n = p_signal.size();
    if (n == 0) {
        return;
    }
    // At least one sample is faded even for a zero time, which forces the edge to zero. Both fades
    // are capped at the clip length and may overlap, in which case their gains multiply.
    const std::size_t fadeIn = std::min(n, std::max<std::size_t>(1, Samples(p_fadeInSeconds)));
    const std::size_t fadeOut = std::min(n, std::max<std::size_t>(1, Samples(p_fadeOutSeconds)));
    // Sample 0 and sample n-1 land on the zero of the curve.
    for (std::size_t i = 0; i < fadeIn; ++i) {
        p_signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / fadeIn));
    }
    for (std::size_t i = 0; i < fadeOut; ++i) {
        const double w = 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / fadeOut);
        p_signal[n - 1 - i] *= static_cast<float>(w);
    }
}

void RemoveDc(Mono& p_signal) {
    const std::size_t n = p_signal.size();
    // With one sample the window would divide by zero, and with two it is practically zero
    // everywhere, leaving nothing to divide the sum by.
    if (n < 3) {
        return;
    }
    std::vector<double> window(n);
    double windowSum = 0;
    double signalSum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        window[i] = std::sin(PI * static_cast<double>(i) / static_cast<double>(n - 1));
        windowSum += window[i];
        signalSum += p_signal[i];
    }
    // Subtracting offset * window takes away exactly signalSum in total, so the mean becomes zero
    // up to rounding.
    const double offset = signalSum / windowSum;
    for (std::size_t i = 0; i < n; ++i) {
        p_signal[i] = static_cast<float>(p_signal[i] - offset * window[i]);
    }
}

void NormalisePeak(Mono& p_signal, double p_peakDb) {
    const double peak = Peak(p_signal);
    // Silence stays as it is; scaling it would divide by zero.
    if (peak <= 0) {
        return;
    }
    const double gain = DbToGain(p_peakDb) / peak;
    for (float& s : p_signal) {
        s = static_cast<float>(s * gain);
    }
}

void TrimTail(Mono& p_signal, double p_floorDb, double p_maxSeconds) {
    // The floor is relative to the clip's own peak, so p_floorDb is negative: -50 gives about
    // 0.0032 of the peak.
    const double floor = Peak(p_signal) * DbToGain(p_floorDb);
    std::size_t last = 0;
    // Scans to the end instead of stopping at the first quiet sample, so a pause between two notes
    // does not cut off the second.
    for (std::size_t i = 0; i < p_signal.size(); ++i) {
        if (std::fabs(p_signal[i]) > floor) {
            last = i;
        }
    }
    // A few milliseconds past the last audible sample, for the release to fade over.
    const std::size_t keep = std::min({p_signal.size(), last + Samples(0.01), Samples(p_maxSeconds)});
    p_signal.resize(keep);
}

// The increment must be odd for the generator to reach its full period. The seed also enters the
// state between two steps, so nearby seeds do not start with nearly equal output.
Rng::Rng(std::uint64_t p_seed) : _increment((p_seed << 1u) | 1u) {
    Next();
    _state += p_seed;
    Next();
}

std::uint32_t Rng::Next() {
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the old state. The mask matters when rot is 0: a shift
    // by 32 would be undefined, while 32 & 31 gives 0.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

double Rng::Uniform() {
    // Divides by 2^32, so the largest draw still lands just below 1.
    return Next() / 4294967296.0;
}
double Rng::Range(double p_low, double p_high) {
    return p_low + (p_high - p_low) * Uniform();
}

namespace {

// Raw filter terms; LowPass and HighPass divide them by a0, so Process needs no division.
struct Coefficients {
    double b0, b1, b2, a0, a1, a2;
};

// p_q must be above zero and p_hz below half the sample rate. Low pass has gain 1 at 0 Hz, high
// pass at half the sample rate.
Coefficients Cookbook(double p_hz, double p_q, bool p_lowPass) {
    const double w = 2.0 * PI * p_hz / SAMPLE_RATE;
    const double alpha = std::sin(w) / (2.0 * p_q);
    const double c = std::cos(w);
    if (p_lowPass) {
        return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    }
    return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
}

} // namespace

Biquad Biquad::LowPass(double p_hz, double p_q) {
    const Coefficients c = Cookbook(p_hz, p_q, true);
    Biquad f;
    f._b0 = c.b0 / c.a0;
    f._b1 = c.b1 / c.a0;
    f._b2 = c.b2 / c.a0;
    f._a1 = c.a1 / c.a0;
    f._a2 = c.a2 / c.a0;
    return f;
}

Biquad Biquad::HighPass(double p_hz, double p_q) {
    const Coefficients c = Cookbook(p_hz, p_q, false);
    Biquad f;
    f._b0 = c.b0 / c.a0;
    f._b1 = c.b1 / c.a0;
    f._b2 = c.b2 / c.a0;
    f._a1 = c.a1 / c.a0;
    f._a2 = c.a2 / c.a0;
    return f;
}

float Biquad::Process(float p_in) {
    const double y = _b0 * p_in + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
    // The older value moves first; the other way round, both history slots would hold the new
    // sample.
    _x2 = _x1;
    _x1 = p_in;
    _y2 = _y1;
    _y1 = y;
    return static_cast<float>(y);
}

float Svf::Process(float p_in, double p_cutoffHz) {
    // tan grows without bound towards half the sample rate, so the cutoff is held between 10 and
    // 19845 Hz. It is recomputed on each call, which lets the cutoff move freely.
    const double g = std::tan(PI * std::clamp(p_cutoffHz, 10.0, 0.45 * SAMPLE_RATE) / SAMPLE_RATE);
    const double a1 = 1.0 / (1.0 + g * (g + _k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = p_in - _ic2;
    const double v1 = a1 * _ic1 + a2 * v3;
    const double v2 = _ic2 + a2 * _ic1 + a3 * v3;
    // Both integrator states advance in every mode; the mode only picks which output is returned.
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    switch (_mode) {
    case Mode::Low:
        return static_cast<float>(v2);
    case Mode::Band:
        return static_cast<float>(v1);
    case Mode::High:
        break;
    }
    // High is what remains of the input once the damped band and the low part are taken out.
    return static_cast<float>(p_in - _k * v1 - v2);
}

namespace {

// Mutually prime delay lengths at 44.1 kHz; the right side is offset for width.
constexpr int COMB_LENGTHS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_LENGTHS[] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;
constexpr float OUTPUT_GAIN = 3.0f;

} // namespace

// For p_room up to 1 the feedback stays at or below 0.98, so the echoes die away.
Reverb::Reverb(double p_room, double p_damping, double p_size)
    : _feedback(static_cast<float>(0.7 + 0.28 * p_room)), _damp(static_cast<float>(0.4 * p_damping)) {
    auto length = [p_size](int p_samples) {
        // The minimum of 8 keeps a tiny p_size from giving an empty buffer, which would break the
        // index modulo. Size 0.6 turns 1116 into 670 samples.
        return static_cast<std::size_t>(std::max(8L, std::lround(p_samples * p_size)));
    };
    for (int samples : COMB_LENGTHS) {
        _combsLeft.push_back({std::vector<float>(length(samples), 0.0f), 0, 0});
        _combsRight.push_back({std::vector<float>(length(samples + STEREO_SPREAD), 0.0f), 0, 0});
    }
    for (int samples : ALLPASS_LENGTHS) {
        _allpassLeft.push_back({std::vector<float>(length(samples), 0.0f), 0});
        _allpassRight.push_back({std::vector<float>(length(samples + STEREO_SPREAD), 0.0f), 0});
    }
}

float Reverb::RunComb(Comb& p_comb, float p_in) {
    const float out = p_comb.buffer[p_comb.index];
    // A one-pole low pass inside the loop: each pass round loses more treble than bass. Its
    // weights add up to 1, so _feedback alone sets the decay of the lowest frequencies.
    p_comb.store = out * (1.0f - _damp) + p_comb.store * _damp;
    p_comb.buffer[p_comb.index] = p_in + p_comb.store * _feedback;
    p_comb.index = (p_comb.index + 1) % p_comb.buffer.size();
    return out;
}

float Reverb::RunAllpass(Allpass& p_allpass, float p_in) {
    const float delayed = p_allpass.buffer[p_allpass.index];
    // The old value is read before this write, so an input returns one buffer length later, with
    // half of it fed round again.
    p_allpass.buffer[p_allpass.index] = p_in + delayed * 0.5f;
    p_allpass.index = (p_allpass.index + 1) % p_allpass.buffer.size();
    return delayed - p_in;
}

// Gives only the reverberated signal; the caller mixes in the dry one. Combs run side by side and
// are summed, then the allpasses run in series. Both sides hear the same input and differ only in
// delay lengths.
void Reverb::Process(float p_in, float& p_left, float& p_right) {
    const float in = p_in * INPUT_GAIN;
    float left = 0;
    float right = 0;
    for (std::size_t i = 0; i < _combsLeft.size(); ++i) {
        left += RunComb(_combsLeft[i], in);
        right += RunComb(_combsRight[i], in);
    }
    for (std::size_t i = 0; i < _allpassLeft.size(); ++i) {
        left = RunAllpass(_allpassLeft[i], left);
        right = RunAllpass(_allpassRight[i], right);
    }
    p_left = left * OUTPUT_GAIN;
    p_right = right * OUTPUT_GAIN;
}

// Advances the left side only, at half the work. Mixing it with Process on one instance would
// leave the right side behind.
float Reverb::ProcessMono(float p_in) {
    const float in = p_in * INPUT_GAIN;
    float out = 0;
    for (Comb& comb : _combsLeft) {
        out += RunComb(comb, in);
    }
    for (Allpass& allpass : _allpassLeft) {
        out = RunAllpass(allpass, out);
    }
    return out * OUTPUT_GAIN;
}

} // namespace sounds

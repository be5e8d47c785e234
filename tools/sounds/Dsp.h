#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sounds {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

using Mono = std::vector<float>;

struct Stereo {
    Mono left;
    Mono right;
};

std::size_t Samples(double p_seconds);
double MidiToHz(double p_note);
double DbToGain(double p_db);
double GainToDb(double p_gain);
double Peak(const Mono& p_signal);
double Rms(const Mono& p_signal);

// Raised-cosine fades, so a clip starts and ends on exactly zero with no corner.
void FadeEdges(Mono& p_signal, double p_fadeInSeconds, double p_fadeOutSeconds);
// Removes the mean with a window that is zero at both ends: the edges stay at zero.
void RemoveDc(Mono& p_signal);
void NormalisePeak(Mono& p_signal, double p_peakDb);
// Drops the tail once it has fallen p_floorDb under the peak for good (kept within p_maxSeconds).
void TrimTail(Mono& p_signal, double p_floorDb, double p_maxSeconds);

// PCG32: a fixed, portable generator, so every run writes the same bytes.
class Rng {
public:
    explicit Rng(std::uint64_t p_seed);
    std::uint32_t Next();
    double Uniform();                             // [0, 1)
    double Range(double p_low, double p_high);    // [low, high)
    double Bipolar() { return Range(-1.0, 1.0); } // [-1, 1)

private:
    std::uint64_t _state = 0;
    std::uint64_t _increment = 0;
};

// Fixed second-order filter (cookbook biquad).
class Biquad {
public:
    static Biquad LowPass(double p_hz, double p_q);
    static Biquad HighPass(double p_hz, double p_q);
    float Process(float p_in);

private:
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

// State-variable filter that stays stable while its cutoff moves every sample.
class Svf {
public:
    enum class Mode { Low, Band, High };
    Svf(Mode p_mode, double p_q) : _mode(p_mode), _k(1.0 / p_q) {}
    float Process(float p_in, double p_cutoffHz);

private:
    Mode _mode;
    double _k;
    double _ic1 = 0, _ic2 = 0;
};

// Small Schroeder/Moorer room: eight damped combs into four allpasses per side.
class Reverb {
public:
    // p_room 0..1 sets the tail length, p_damping 0..1 darkens it, p_size scales the delay lines.
    Reverb(double p_room, double p_damping, double p_size);
    void Process(float p_in, float& p_left, float& p_right);
    float ProcessMono(float p_in);

private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };
    float RunComb(Comb& p_comb, float p_in);
    static float RunAllpass(Allpass& p_allpass, float p_in);

    float _feedback;
    float _damp;
    std::vector<Comb> _combsLeft, _combsRight;
    std::vector<Allpass> _allpassLeft, _allpassRight;
};

} // namespace sounds

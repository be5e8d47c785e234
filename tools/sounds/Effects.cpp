#include "Effects.h"

#include <cmath>

#include "Voices.h"

namespace sounds {

namespace {

constexpr double EFFECT_PEAK_DB = -3.0;
constexpr double TAIL_FLOOR_DB = -50.0;

// The notes most effects are built from: F major pentatonic, so every effect sits in the key of
// the background music.
constexpr double F5 = 77, G5 = 79, A5 = 81, C6 = 84, D6 = 86, F6 = 89, G6 = 91, A6 = 93, C7 = 96, D7 = 98,
                 F7 = 101;
constexpr double PENTATONIC_HIGH[] = {C7, D7, F7, 103, 105, 108};

struct Finish {
    double lowPassHz = 9000;
    double reverbWet = 0;
    double reverbRoom = 0.3;
    double reverbSize = 0.6;
    double maxSeconds = 3.0;
    double fadeOut = 0.02;
};

// The shared chain: rumble cut, soft top, a little room, trimmed tail, clean edges, -3 dBFS peak.
Mono Master(const Mono& p_dry, const Finish& p_finish) {
    Biquad rumble = Biquad::HighPass(40, 0.707);
    Biquad top = Biquad::LowPass(p_finish.lowPassHz, 0.6);
    Reverb room(p_finish.reverbRoom, 0.5, p_finish.reverbSize);
    Mono out(p_dry.size());
    for (std::size_t i = 0; i < p_dry.size(); ++i) {
        const float dry = top.Process(rumble.Process(p_dry[i]));
        const float wet = p_finish.reverbWet > 0 ? room.ProcessMono(dry) : 0.0f;
        out[i] = dry + static_cast<float>(p_finish.reverbWet) * wet;
    }
    TrimTail(out, TAIL_FLOOR_DB, p_finish.maxSeconds);
    FadeEdges(out, 0.0003, p_finish.fadeOut);
    RemoveDc(out);
    NormalisePeak(out, EFFECT_PEAK_DB);
    return out;
}

Mono Buffer(double p_seconds) {
    return Mono(Samples(p_seconds), 0.0f);
}

// A soft contact transient: the "tk" at the front of every tap.
Noise Tick(double p_hz, double p_gain, double p_decay, std::uint64_t p_seed) {
    Noise noise;
    noise.length = p_decay * 8;
    noise.attack = 0.0006;
    noise.decay = p_decay;
    noise.release = p_decay;
    noise.cutoff = p_hz;
    noise.q = 1.3;
    noise.gain = p_gain;
    noise.seed = p_seed;
    return noise;
}

// Tiny random high pings that glitter over a chime.
void AddSparkles(Mono& p_out, double p_from, double p_to, int p_count, double p_gain, std::uint64_t p_seed) {
    Rng rng(p_seed);
    for (int i = 0; i < p_count; ++i) {
        // One draw per statement: argument order is unspecified, and the bytes must not depend on it.
        const double at = rng.Range(p_from, p_to);
        const double note = PENTATONIC_HIGH[rng.Next() % std::size(PENTATONIC_HIGH)];
        const double gain = p_gain * rng.Range(0.4, 1.0);
        const double decay = rng.Range(0.05, 0.12);
        Tone ping = Bell(MidiToHz(note), gain, decay);
        ping.fmIndex = 0.8;
        AddTone(p_out, at, ping);
    }
}

// Letter key: a short, rounded "tok" with a hint of click.
Mono Key() {
    Mono out = Buffer(0.2);
    Tone body = Blip(820, 640, 0.012, 1.0, 0.016);
    body.partials = {{1.0, 1.0, 1.0}, {2.76, 0.15, 0.4}};
    AddTone(out, 0, body);
    AddNoise(out, 0, Tick(3800, 2.2, 0.003, 7));
    return Master(out, {.lowPassHz = 7500, .maxSeconds = 0.12, .fadeOut = 0.015});
}

// Backspace: the key sound's darker sibling, sliding down as the letter goes.
Mono Erase() {
    Mono out = Buffer(0.25);
    Tone body = Blip(600, 380, 0.03, 1.0, 0.024);
    body.partials = {{1.0, 1.0, 1.0}, {2.5, 0.1, 0.4}};
    AddTone(out, 0, body);
    AddNoise(out, 0, Tick(2400, 1.6, 0.004, 11));
    return Master(out, {.lowPassHz = 6500, .maxSeconds = 0.16, .fadeOut = 0.02});
}

// Enter: a firmer press answered by a quick upward two-note "yes".
Mono Submit() {
    Mono out = Buffer(0.8);
    Tone body = Blip(430, 300, 0.02, 1.0, 0.03);
    AddTone(out, 0, body);
    AddNoise(out, 0, Tick(3000, 2.0, 0.005, 13));
    AddTone(out, 0.012, Marimba(MidiToHz(A5), 0.55, 0.1));
    AddTone(out, 0.062, Marimba(MidiToHz(D6), 0.5, 0.13));
    return Master(out, {.lowPassHz = 8000, .reverbWet = 0.12, .maxSeconds = 0.6, .fadeOut = 0.04});
}

// Interface button: a round bubble pop that rises.
Mono Click() {
    Mono out = Buffer(0.3);
    AddTone(out, 0, Blip(460, 980, 0.018, 1.0, 0.03));
    AddNoise(out, 0, Tick(2600, 0.9, 0.003, 17));
    return Master(out, {.lowPassHz = 8000, .maxSeconds = 0.18, .fadeOut = 0.025});
}

// The unnamed tap: a plain, neutral soft tap for a button left without a sound of its own.
Mono None() {
    Mono out = Buffer(0.2);
    Tone body = Blip(700, 560, 0.015, 1.0, 0.014);
    AddTone(out, 0, body);
    AddNoise(out, 0, Tick(3200, 1.2, 0.003, 19));
    return Master(out, {.lowPassHz = 7000, .maxSeconds = 0.1, .fadeOut = 0.015});
}

// Level solved: a rising bell arpeggio that opens into a shimmering chord over a warm bed.
Mono Win() {
    Mono out = Buffer(4.0);
    const double arpeggio[] = {F5, A5, C6, F6};
    for (int i = 0; i < 4; ++i) {
        AddTone(out, 0.09 * i, Bell(MidiToHz(arpeggio[i]), 0.55 + 0.05 * i, 0.32));
    }
    for (double note : {F6, A6, C7}) {
        AddTone(out, 0.38, Bell(MidiToHz(note), 0.45, 0.45));
    }
    for (double note : {65.0, 69.0, 72.0}) { // F4 A4 C5 under the chord
        Tone bed = Marimba(MidiToHz(note), 0.22, 0.5);
        bed.attack = 0.04;
        bed.fmIndex = 0.2;
        AddTone(out, 0.36, bed);
    }
    AddSparkles(out, 0.4, 1.3, 12, 0.22, 23);
    return Master(out, {.lowPassHz = 11000,
                        .reverbWet = 0.3,
                        .reverbRoom = 0.45,
                        .reverbSize = 0.8,
                        .maxSeconds = 2.8,
                        .fadeOut = 0.12});
}

// Out of rows: a soft, falling minor phrase whose last note sags, muted and unhurried.
Mono GameOver() {
    Mono out = Buffer(3.0);
    auto soft = [](double p_note, double p_gain, double p_decay) {
        Tone tone;
        tone.freq = MidiToHz(p_note);
        tone.attack = 0.02;
        tone.decay = p_decay;
        tone.length = p_decay * 6;
        tone.release = 0.15;
        tone.gain = p_gain;
        tone.partials = {{1.0, 1.0, 1.0}, {2.0, 0.28, 0.7}, {3.0, 0.08, 0.5}};
        tone.fmRatio = 1.0;
        tone.fmIndex = 0.5;
        tone.fmDecay = 0.08;
        return tone;
    };
    AddTone(out, 0.0, soft(69, 0.8, 0.22));  // A4
    AddTone(out, 0.24, soft(65, 0.8, 0.22)); // F4
    Tone last = soft(62, 0.95, 0.4);         // D4, drooping a little as it fades
    last.freqTo = MidiToHz(61.3);
    last.glide = 0.7;
    last.vibratoHz = 4.5;
    last.vibratoCents = 12;
    AddTone(out, 0.5, last);
    return Master(out, {.lowPassHz = 3200,
                        .reverbWet = 0.25,
                        .reverbRoom = 0.45,
                        .reverbSize = 0.8,
                        .maxSeconds = 2.6,
                        .fadeOut = 0.12});
}

// A coin lands: two quick bright pings a fourth apart with a glint of air.
Mono CollectCoins() {
    Mono out = Buffer(1.5);
    Tone first = Bell(MidiToHz(95), 0.6, 0.07); // B6
    first.fmIndex = 1.1;
    Tone second = Bell(MidiToHz(100), 0.75, 0.16); // E7
    second.fmIndex = 1.1;
    AddTone(out, 0, first);
    AddTone(out, 0.06, second);
    Noise air = Tick(8500, 0.35, 0.03, 29);
    air.q = 0.8;
    AddNoise(out, 0.055, air);
    return Master(out, {.lowPassHz = 13000, .reverbWet = 0.18, .maxSeconds = 0.9, .fadeOut = 0.06});
}

// One tick of the intelligence counter. It is restarted every 65 ms, so it must be over within
// that time or each restart would cut it mid-wave; the small upward chirp gives the rising feel.
Mono IntelligenceIncreaseStart() {
    Mono out = Buffer(0.1);
    Tone tick = Blip(1250, 1750, 0.012, 1.0, 0.009);
    tick.partials = {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.5}};
    AddTone(out, 0, tick);
    AddNoise(out, 0, Tick(5000, 0.6, 0.002, 31));
    return Master(out, {.lowPassHz = 9000, .maxSeconds = 0.058, .fadeOut = 0.012});
}

// The counter settles: a resolving two-bell "ta-da" with a high glint.
Mono IntelligenceIncreaseEnd() {
    Mono out = Buffer(2.0);
    AddTone(out, 0, Bell(MidiToHz(C6), 0.6, 0.2));
    AddTone(out, 0.07, Bell(MidiToHz(F6), 0.75, 0.3));
    AddTone(out, 0.07, Bell(MidiToHz(A6), 0.3, 0.3));
    AddTone(out, 0.12, Bell(MidiToHz(C7), 0.25, 0.18));
    return Master(
        out, {.lowPassHz = 11000, .reverbWet = 0.25, .reverbRoom = 0.4, .maxSeconds = 1.6, .fadeOut = 0.08});
}

// The chapter bar fills in 0.3 s: a climbing run of soft mallets over a rising breath.
Mono ProgressBarFill() {
    Mono out = Buffer(2.0);
    const double run[] = {F5, G5, A5, C6, D6, F6};
    for (int i = 0; i < 6; ++i) {
        AddTone(out, 0.05 * i, Marimba(MidiToHz(run[i]), 0.45 + 0.06 * i, 0.09));
    }
    AddTone(out, 0.32, Bell(MidiToHz(F6), 0.4, 0.22));
    AddTone(out, 0.32, Bell(MidiToHz(A6), 0.25, 0.22));
    Noise breath;
    breath.length = 0.4;
    breath.attack = 0.2;
    breath.decay = 0.06;
    breath.release = 0.08;
    breath.cutoff = 700;
    breath.cutoffTo = 5000;
    breath.sweep = 0.32;
    breath.q = 1.6;
    breath.gain = 0.5;
    breath.seed = 37;
    AddNoise(out, 0, breath);
    return Master(out, {.lowPassHz = 10000, .reverbWet = 0.2, .maxSeconds = 1.4, .fadeOut = 0.06});
}

// A hint appears: a quick glassy upward glissando with an airy swirl, like a little spell.
Mono Hint() {
    Mono out = Buffer(2.5);
    const double gliss[] = {C6, D6, F6, G6, A6, C7, D7, F7};
    for (int i = 0; i < 8; ++i) {
        Tone glass = Bell(MidiToHz(gliss[i]), 0.3 + 0.03 * i, 0.14 + 0.02 * i);
        glass.fmRatio = 2.0;
        glass.fmIndex = 0.5;
        AddTone(out, 0.035 * i, glass);
    }
    Noise swirl;
    swirl.length = 0.6;
    swirl.attack = 0.12;
    swirl.decay = 0.15;
    swirl.release = 0.15;
    swirl.cutoff = 2500;
    swirl.cutoffTo = 9000;
    swirl.sweep = 0.4;
    swirl.q = 2.5;
    swirl.gain = 0.35;
    swirl.seed = 41;
    AddNoise(out, 0, swirl);
    AddSparkles(out, 0.25, 0.6, 5, 0.15, 43);
    return Master(out, {.lowPassHz = 12000,
                        .reverbWet = 0.35,
                        .reverbRoom = 0.45,
                        .reverbSize = 0.8,
                        .maxSeconds = 1.8,
                        .fadeOut = 0.1});
}

// A button pops into view: a springy upward "bloop" topped with a light ping.
Mono ShowLevelButton() {
    Mono out = Buffer(1.0);
    Tone bloop = Blip(290, 760, 0.035, 1.0, 0.06);
    bloop.partials = {{1.0, 1.0, 1.0}, {2.0, 0.15, 0.6}};
    AddTone(out, 0, bloop);
    AddTone(out, 0.05, Bell(MidiToHz(A6), 0.3, 0.1));
    return Master(out, {.lowPassHz = 9000, .reverbWet = 0.15, .maxSeconds = 0.65, .fadeOut = 0.05});
}

// The level number ticks up: a bright rising fifth with a little body under it.
Mono LevelUpButtonUpdate() {
    Mono out = Buffer(1.5);
    Tone low = Bell(MidiToHz(C6), 0.6, 0.14);
    low.fmIndex = 0.8;
    Tone high = Bell(MidiToHz(G6), 0.75, 0.26);
    high.fmIndex = 0.8;
    AddTone(out, 0, low);
    AddTone(out, 0.08, high);
    AddTone(out, 0, Marimba(MidiToHz(72), 0.3, 0.12)); // C5
    return Master(out, {.lowPassHz = 11000, .reverbWet = 0.2, .maxSeconds = 1.3, .fadeOut = 0.06});
}

// The chapter gift opens: the lid pops on a whoosh, a fanfare of bells spills out and glitters.
Mono CollectReward() {
    Mono out = Buffer(4.0);
    Tone lid = Blip(220, 540, 0.03, 0.9, 0.06);
    AddTone(out, 0, lid);
    Noise whoosh;
    whoosh.length = 0.45;
    whoosh.attack = 0.12;
    whoosh.decay = 0.1;
    whoosh.release = 0.1;
    whoosh.cutoff = 600;
    whoosh.cutoffTo = 6500;
    whoosh.sweep = 0.3;
    whoosh.q = 1.2;
    whoosh.gain = 0.6;
    whoosh.seed = 47;
    AddNoise(out, 0, whoosh);
    const double fanfare[] = {F5, A5, C6, F6, A6};
    for (int i = 0; i < 5; ++i) {
        AddTone(out, 0.08 + 0.045 * i, Bell(MidiToHz(fanfare[i]), 0.5 + 0.04 * i, 0.3));
    }
    for (double note : {C7, F7}) {
        Tone shine = Bell(MidiToHz(note), 0.32, 0.42);
        shine.vibratoHz = 6;
        shine.vibratoCents = 8;
        AddTone(out, 0.32, shine);
    }
    AddSparkles(out, 0.2, 1.1, 16, 0.22, 53);
    return Master(out, {.lowPassHz = 12000,
                        .reverbWet = 0.3,
                        .reverbRoom = 0.45,
                        .reverbSize = 0.8,
                        .maxSeconds = 2.5,
                        .fadeOut = 0.12});
}

} // namespace

std::vector<Clip> RenderEffects() {
    return {
        {"None", None()},
        {"Click", Click()},
        {"Submit", Submit()},
        {"Erase", Erase()},
        {"Win", Win()},
        {"GameOver", GameOver()},
        {"CollectCoins", CollectCoins()},
        {"Key", Key()},
        {"IntelligenceIncreaseStart", IntelligenceIncreaseStart()},
        {"IntelligenceIncreaseEnd", IntelligenceIncreaseEnd()},
        {"ProgressBarFill", ProgressBarFill()},
        {"Hint", Hint()},
        {"ShowLevelButton", ShowLevelButton()},
        {"LevelUpButtonUpdate", LevelUpButtonUpdate()},
        {"CollectReward", CollectReward()},
    };
}

} // namespace sounds

#pragma once

#include "Dsp.h"

namespace sounds {

constexpr double MUSIC_BPM = 84.0;
constexpr int MUSIC_BARS = 12;
constexpr double MUSIC_SECONDS = MUSIC_BARS * 4 * 60.0 / MUSIC_BPM; // about 34.3 s

// The background loop: soft pads, bass and a plucked melody in F major pentatonic, rendered so that
// every tail, echo and reverb that runs past the end continues at the start: the loop has no seam.
Stereo RenderMusic();

} // namespace sounds

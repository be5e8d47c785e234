#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace sounds {

struct Clip {
    std::string name; // the sound's name in the game, also its file name
    Mono samples;     // mono, SAMPLE_RATE
};

// Every sound effect of the game, in the order of the game's list of sound names.
std::vector<Clip> RenderEffects();

} // namespace sounds

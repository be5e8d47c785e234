#pragma once

#include <SDL_mixer.h>

#include <filesystem>

namespace engine {

// The samples of a sound effect in the open mixer's format, the same bytes Mix_LoadWAV_RW
// gives. The mixer converts a whole file at once in a buffer sized for its widest step (mono
// 16-bit through stereo float: four times the file) and keeps all of it; at the device's own
// rate each sample converts alone, so a WAVE file goes through a small buffer a block at a
// time into one of the final size. Other files and rates are converted as the mixer does,
// and the buffer is cut to the samples. Nothing, with SDL's error set, when the file cannot
// be read or decoded or the mixer is not open. Freed with Mix_FreeChunk.
Mix_Chunk* DecodeEffect(const std::filesystem::path& p_path);

} // namespace engine

#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <memory>

namespace engine {

// The samples of a sound effect in the open mixer's format, the same bytes Mix_LoadWAV_RW
// gives. The mixer converts a whole file at once in a buffer sized for its widest step (mono
// 16-bit through stereo float: four times the file) and keeps all of it; at the device's own
// rate each sample converts alone, so a WAVE file goes through a small buffer a block at a
// time into one of the final size. Other files and rates are converted as the mixer does,
// and the buffer is cut to the samples. Nothing, with SDL's error set, when the file cannot
// be read or decoded or the mixer is not open. Freed with Mix_FreeChunk.
Mix_Chunk* DecodeEffect(const std::filesystem::path& p_path);

// An effect as the back end keeps it while it may play again. A mono WAVE file at the rate of
// a stereo 16-bit device is played as mono: DecodeEffect's frames carry each sample in both
// channels alike, and an effect on its mixer channel writes them as both channels as it plays,
// over a chunk of the stereo length that reads as silence (a read-only mapping of no memory).
// Its samples are read from the file as they play where each is its 16-bit sample through
// SDL's float format (checked sample by sample as it is decoded), or else kept once, the left
// channel of DecodeEffect's frames. Every other file keeps DecodeEffect's chunk.
class Effect {
public:
    // Nothing, with SDL's error set, when DecodeEffect gives nothing.
    static std::unique_ptr<Effect> Decode(const std::filesystem::path& p_path);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Mix_PlayChannel of the effect on p_channel (p_loops as there), the channel halted first.
    int Play(int p_channel, int p_loops) const;
    const Mix_Chunk* Chunk() const { return _chunk; }
    // Whether it plays as mono, and whether from its file.
    bool Mono() const { return _mono != nullptr || _file >= 0; }
    bool Streamed() const { return _file >= 0; }

private:
    Effect() = default;

    Mix_Chunk* _chunk = nullptr;
    Sint16* _mono = nullptr; // one sample a frame, SDL_malloc'd
    int _file = -1;          // open, with the samples at _offset
    Uint32 _offset = 0;
};

} // namespace engine

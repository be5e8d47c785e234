#include "platform/audio/EffectDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {
// Frames converted at once: a multiple of every vector width, so each block meets the
// converters with the alignment the whole buffer would.
constexpr Uint32 BLOCK_FRAMES = 4096;

Mix_Chunk* ChunkOf(Uint8* p_samples, Uint32 p_length) {
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (chunk == nullptr) {
        SDL_free(p_samples);
        SDL_OutOfMemory();
        return nullptr;
    }
    chunk->allocated = 1;
    chunk->abuf = p_samples;
    chunk->alen = p_length;
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

Mix_Chunk* MixerLoad(SDL_RWops* p_file) {
    Mix_Chunk* chunk = Mix_LoadWAV_RW(p_file, 0);
    if (chunk != nullptr && chunk->allocated != 0 && chunk->alen > 0) {
        if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) {
            chunk->abuf = static_cast<Uint8*>(fitted);
        }
    }
    return chunk;
}
} // namespace

Mix_Chunk* DecodeEffect(const std::filesystem::path& p_path) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        SDL_SetError("the audio device is not open");
        return nullptr;
    }
    SDL_RWops* file = SDL_RWFromFile(p_path.string().c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    Uint8 magic[4] = {};
    const bool wave = SDL_RWread(file, magic, 1, 4) == 4 &&
                      (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "WAVE", 4) == 0);
    SDL_RWseek(file, 0, RW_SEEK_SET);
    if (!wave) {
        // NOTE: SDL_mixer 2.6 leaks a source it was asked to free when the format is unknown,
        // so the file is closed here.
        Mix_Chunk* chunk = MixerLoad(file);
        SDL_RWclose(file);
        return chunk;
    }
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    const bool loaded = SDL_LoadWAV_RW(file, 0, &spec, &samples, &length) != nullptr;
    if (!loaded || spec.freq != frequency) {
        if (loaded) {
            SDL_FreeWAV(samples);
        }
        SDL_RWseek(file, 0, RW_SEEK_SET);
        Mix_Chunk* chunk = MixerLoad(file);
        SDL_RWclose(file);
        return chunk;
    }
    SDL_RWclose(file);
    if (spec.format == format && spec.channels == channels) {
        return ChunkOf(samples, length);
    }
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, format, static_cast<Uint8>(channels),
                          frequency) < 0) {
        SDL_FreeWAV(samples);
        return nullptr;
    }
    // The mixer's own rounding of the length to whole frames.
    const Uint32 inFrame = static_cast<Uint32>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    const Uint32 outFrame =
        static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<Uint32>(channels);
    const Uint32 usable = length & ~(inFrame - 1);
    const Uint32 frames = usable / inFrame;
    const Uint32 total = frames * outFrame;
    auto* out = static_cast<Uint8*>(SDL_malloc(std::max<Uint32>(total, 1)));
    const Uint32 blockBytes = std::min(frames, BLOCK_FRAMES) * inFrame;
    auto* block = static_cast<Uint8*>(SDL_malloc(std::max<std::size_t>(
        static_cast<std::size_t>(blockBytes) * static_cast<std::size_t>(cvt.len_mult), 1)));
    if (out == nullptr || block == nullptr) {
        SDL_free(out);
        SDL_free(block);
        SDL_FreeWAV(samples);
        SDL_OutOfMemory();
        return nullptr;
    }
    Uint32 written = 0;
    for (Uint32 at = 0; at < frames * inFrame; at += blockBytes) {
        const Uint32 bytes = std::min(blockBytes, frames * inFrame - at);
        std::memcpy(block, samples + at, bytes);
        cvt.buf = block;
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) < 0 || static_cast<Uint32>(cvt.len_cvt) != bytes / inFrame * outFrame) {
            if (cvt.len_cvt >= 0 && static_cast<Uint32>(cvt.len_cvt) != bytes / inFrame * outFrame) {
                SDL_SetError("the converter changed the number of frames");
            }
            SDL_free(out);
            SDL_free(block);
            SDL_FreeWAV(samples);
            return nullptr;
        }
        std::memcpy(out + written, block, static_cast<std::size_t>(cvt.len_cvt));
        written += static_cast<Uint32>(cvt.len_cvt);
    }
    SDL_free(block);
    SDL_FreeWAV(samples);
    return ChunkOf(out, total);
}

} // namespace engine

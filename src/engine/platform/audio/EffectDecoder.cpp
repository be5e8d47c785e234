#include "platform/audio/EffectDecoder.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/mman.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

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

struct Samples {
    Mix_Chunk* chunk = nullptr;
    Sint16* mono = nullptr;
    Uint32 frames = 0; // of mono or of the file
    // Instead of mono: the file, open, whose samples at this offset give the frames through
    // ThroughFloat.
    int file = -1;
    Uint32 offset = 0;
};

#ifndef __EMSCRIPTEN__
// A 16-bit sample through SDL's float format and back as DecodeEffect's converter gives it:
// its vector code rounds, its scalar code for the last frames of a block (fewer than a vector)
// truncates. (Each file is checked against the converter's own output as it is decoded.)
Sint16 ThroughFloat(Sint16 p_sample, Uint32 p_frame, Uint32 p_frames) {
    const Uint32 inBlock = std::min(BLOCK_FRAMES, p_frames - p_frame / BLOCK_FRAMES * BLOCK_FRAMES);
    const bool vector = p_frame % BLOCK_FRAMES < inBlock - inBlock * 2 % 8 / 2;
    const float sample = static_cast<float>(p_sample) * (1.0f / 32768.0f);
    if (vector) {
        return static_cast<Sint16>(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    }
    if (sample >= 1.0f) {
        return 32767;
    }
    if (sample <= -1.0f) {
        return -32768;
    }
    return static_cast<Sint16>(sample * 32767.0f);
}
#endif

// DecodeEffect's work; with p_mono set, a mono WAVE file at the device's rate on a stereo
// 16-bit device gives only the left channel of the frames (in Samples::mono, no chunk), and
// nothing without an error when some frame's channels differ.
Samples Decode(const std::filesystem::path& p_path, bool p_mono) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        SDL_SetError("the audio device is not open");
        return {};
    }
    SDL_RWops* file = SDL_RWFromFile(p_path.string().c_str(), "rb");
    if (file == nullptr) {
        return {};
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
        return {chunk};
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
        return {chunk};
    }
    SDL_RWclose(file);
    if (spec.format == format && spec.channels == channels) {
        return {ChunkOf(samples, length)};
    }
    const bool mono = p_mono && spec.channels == 1 && channels == 2 && format == AUDIO_S16SYS;
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, format, static_cast<Uint8>(channels),
                          frequency) < 0) {
        SDL_FreeWAV(samples);
        return {};
    }
    // The mixer's own rounding of the length to whole frames.
    const Uint32 inFrame = static_cast<Uint32>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    const Uint32 outFrame =
        static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<Uint32>(channels);
    const Uint32 usable = length & ~(inFrame - 1);
    const Uint32 frames = usable / inFrame;
    const Uint32 total = mono ? frames * static_cast<Uint32>(sizeof(Sint16)) : frames * outFrame;
    // Kept mono, a file of two or more bytes a frame is converted in its own buffer: each
    // block's samples are written no further than where the block was read from.
    const bool inPlace = mono && inFrame >= sizeof(Sint16);
    auto* out = inPlace ? samples : static_cast<Uint8*>(SDL_malloc(std::max<Uint32>(total, 1)));
    const Uint32 blockBytes = std::min(frames, BLOCK_FRAMES) * inFrame;
    auto* block = static_cast<Uint8*>(SDL_malloc(std::max<std::size_t>(
        static_cast<std::size_t>(blockBytes) * static_cast<std::size_t>(cvt.len_mult), 1)));
    const auto release = [&] {
        if (out != samples) {
            SDL_free(out);
        }
        SDL_free(block);
        SDL_FreeWAV(samples);
    };
    if (out == nullptr || block == nullptr) {
        release();
        SDL_OutOfMemory();
        return {};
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
            release();
            return {};
        }
        if (mono) {
            const Uint32 blockFrames = bytes / inFrame;
            for (Uint32 i = 0; i < blockFrames; ++i) {
                Sint16 left = 0;
                Sint16 right = 0;
                std::memcpy(&left, block + i * outFrame, sizeof left);
                std::memcpy(&right, block + i * outFrame + sizeof left, sizeof right);
                if (left != right) {
                    release();
                    return {};
                }
                std::memcpy(out + written, &left, sizeof left);
                written += static_cast<Uint32>(sizeof left);
            }
        } else {
            std::memcpy(out + written, block, static_cast<std::size_t>(cvt.len_cvt));
            written += static_cast<Uint32>(cvt.len_cvt);
        }
    }
    SDL_free(block);
    if (out != samples) {
        SDL_FreeWAV(samples);
    } else if (total < length) {
        if (void* fitted = SDL_realloc(out, std::max<Uint32>(total, 1))) {
            out = static_cast<Uint8*>(fitted);
        }
    }
    if (mono) {
        return {nullptr, reinterpret_cast<Sint16*>(out), frames};
    }
    return {ChunkOf(out, total)};
}

#ifndef __EMSCRIPTEN__
std::uint32_t Le32(const Uint8* p_bytes) {
    return static_cast<std::uint32_t>(p_bytes[0]) | static_cast<std::uint32_t>(p_bytes[1]) << 8 |
           static_cast<std::uint32_t>(p_bytes[2]) << 16 | static_cast<std::uint32_t>(p_bytes[3]) << 24;
}
std::uint16_t Le16(const Uint8* p_bytes) {
    return static_cast<std::uint16_t>(p_bytes[0] | p_bytes[1] << 8);
}

// A plain mono 16-bit WAVE file at the rate of a stereo 16-bit device (its 44-byte header, then
// its samples to the end) whose every sample converts as ThroughFloat has it: the file, open,
// and its frames, read without holding more than a block. Nothing (no error) otherwise.
Samples StreamFromFile(const std::filesystem::path& p_path) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS || channels != 2 ||
        SDL_BYTEORDER != SDL_LIL_ENDIAN) {
        return {};
    }
    const int file = open(p_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    Uint8 header[44] = {};
    struct stat status {};
    const bool read = pread(file, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
                      fstat(file, &status) == 0;
    const std::uint32_t bytes = Le32(header + 40);
    const bool plain =
        read && std::memcmp(header, "RIFF", 4) == 0 && Le32(header + 4) == 36 + bytes &&
        std::memcmp(header + 8, "WAVEfmt ", 8) == 0 && Le32(header + 16) == 16 && Le16(header + 20) == 1 &&
        Le16(header + 22) == 1 && Le32(header + 24) == static_cast<std::uint32_t>(frequency) &&
        Le32(header + 28) == static_cast<std::uint32_t>(frequency) * 2 && Le16(header + 32) == 2 &&
        Le16(header + 34) == 16 && std::memcmp(header + 36, "data", 4) == 0 && bytes > 0 && bytes % 2 == 0 &&
        static_cast<std::uint64_t>(status.st_size) == sizeof header + bytes;
    SDL_AudioCVT cvt{};
    if (!plain || SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, frequency, format, 2, frequency) < 0) {
        close(file);
        return {};
    }
    const Uint32 frames = bytes / 2;
    // Converted as DecodeEffect converts, a block at a time in a buffer of its own.
    const Uint32 blockBytes = std::min(frames, BLOCK_FRAMES) * 2;
    std::vector<Sint16> raw(blockBytes / 2);
    auto* block = static_cast<Uint8*>(SDL_malloc(static_cast<std::size_t>(blockBytes) * cvt.len_mult));
    bool same = block != nullptr;
    for (Uint32 at = 0; same && at < bytes; at += blockBytes) {
        const Uint32 count = std::min(blockBytes, bytes - at);
        same = pread(file, raw.data(), count, static_cast<off_t>(sizeof header + at)) ==
               static_cast<ssize_t>(count);
        std::memcpy(block, raw.data(), count);
        cvt.buf = block;
        cvt.len = static_cast<int>(count);
        same = same && SDL_ConvertAudio(&cvt) == 0 && static_cast<Uint32>(cvt.len_cvt) == count * 2;
        for (Uint32 i = 0; same && i < count / 2; ++i) {
            Sint16 left = 0;
            Sint16 right = 0;
            std::memcpy(&left, block + i * 4, sizeof left);
            std::memcpy(&right, block + i * 4 + sizeof left, sizeof right);
            same = left == right && left == ThroughFloat(raw[i], at / 2 + i, frames);
        }
    }
    SDL_free(block);
    if (!same) {
        close(file);
        return {};
    }
    return {nullptr, nullptr, frames, file, sizeof header};
}
#endif

// What an effect kept mono needs while it plays on a channel: its samples (or its file) and
// the place the mixer has reached, in bytes of the stereo chunk.
struct MonoPlay {
    const Sint16* samples;
    int file;
    Uint32 offset;
    Uint32 length;
    Uint32 at = 0;
};

// The mixer hands each stretch of the chunk in order, from its start again when it loops.
void SDLCALL WriteMono(int /*p_channel*/, void* p_stream, int p_length, void* p_play) {
    auto* play = static_cast<MonoPlay*>(p_play);
    auto* out = static_cast<Sint16*>(p_stream);
    const auto bytes = static_cast<Uint32>(std::max(p_length, 0));
    const Uint32 first = play->at / 4;
    const Uint32 frames = std::min(bytes, play->length - play->at) / 4;
    if (play->samples != nullptr) {
        for (Uint32 i = 0; i < frames; ++i) {
            out[2 * i] = out[2 * i + 1] = play->samples[first + i];
        }
    } else {
#ifndef __EMSCRIPTEN__
        // Read as the music is, on the mixer's thread; what cannot be read stays silent.
        Sint16 raw[1024];
        for (Uint32 done = 0; done < frames;) {
            const Uint32 count = std::min<Uint32>(frames - done, sizeof raw / sizeof raw[0]);
            const auto from = static_cast<off_t>(play->offset) + static_cast<off_t>(first + done) * 2;
            const ssize_t got = pread(play->file, raw, count * sizeof raw[0], from);
            if (got <= 0) {
                break;
            }
            const auto read = static_cast<Uint32>(got) / static_cast<Uint32>(sizeof raw[0]);
            for (Uint32 i = 0; i < read; ++i) {
                out[2 * (done + i)] = out[2 * (done + i) + 1] =
                    ThroughFloat(raw[i], first + done + i, play->length / 4);
            }
            done += read;
        }
#endif
    }
    play->at += frames * 4;
    if (play->at >= play->length) {
        play->at = 0;
    }
}

void SDLCALL EndMono(int /*p_channel*/, void* p_play) {
    delete static_cast<MonoPlay*>(p_play);
}
} // namespace

Mix_Chunk* DecodeEffect(const std::filesystem::path& p_path) {
    return Decode(p_path, false).chunk;
}

std::unique_ptr<Effect> Effect::Decode(const std::filesystem::path& p_path) {
    std::unique_ptr<Effect> effect(new Effect);
#ifdef __EMSCRIPTEN__
    // The browser's mappings are memory: it keeps the stereo chunk.
    effect->_chunk = DecodeEffect(p_path);
#else
    Samples samples = StreamFromFile(p_path);
    if (samples.file < 0) {
        samples = engine::Decode(p_path, true);
    }
    if (samples.mono != nullptr || samples.file >= 0) {
        const std::size_t bytes = std::max<std::size_t>(std::size_t{samples.frames} * 4, 1);
        void* silence = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (silence == MAP_FAILED || chunk == nullptr) {
            if (silence != MAP_FAILED) {
                munmap(silence, bytes);
            }
            SDL_free(chunk);
            SDL_free(samples.mono);
            if (samples.file >= 0) {
                close(samples.file);
            }
            SDL_OutOfMemory();
            return nullptr;
        }
        effect->_mono = samples.mono;
        effect->_file = samples.file;
        effect->_offset = samples.offset;
        chunk->allocated = 0;
        chunk->abuf = static_cast<Uint8*>(silence);
        chunk->alen = samples.frames * 4;
        chunk->volume = MIX_MAX_VOLUME;
        effect->_chunk = chunk;
        return effect;
    }
    // A frame whose channels differ (never from SDL's converters): the file once more, whole.
    effect->_chunk = samples.chunk != nullptr ? samples.chunk : DecodeEffect(p_path);
#endif
    if (effect->_chunk == nullptr) {
        return nullptr;
    }
    return effect;
}

Effect::~Effect() {
    if (_chunk == nullptr) {
        return;
    }
#ifndef __EMSCRIPTEN__
    void* silence = Mono() ? _chunk->abuf : nullptr;
    const std::size_t bytes = std::max<std::size_t>(_chunk->alen, 1);
#endif
    // Halts what plays it before its samples go.
    Mix_FreeChunk(_chunk);
    SDL_free(_mono);
#ifndef __EMSCRIPTEN__
    if (silence != nullptr) {
        munmap(silence, bytes);
    }
    if (_file >= 0) {
        close(_file);
    }
#endif
}

int Effect::Play(int p_channel, int p_loops) const {
    if (Mix_Playing(p_channel) != 0) {
        Mix_HaltChannel(p_channel);
    }
    if (!Mono()) {
        return Mix_PlayChannel(p_channel, _chunk, p_loops);
    }
    // An effect left on an idle channel (its chunk freed while it waited) goes first.
    Mix_UnregisterAllEffects(p_channel);
    auto* play = new MonoPlay{_mono, _file, _offset, _chunk->alen};
    if (Mix_RegisterEffect(p_channel, WriteMono, EndMono, play) == 0) {
        delete play;
        return -1;
    }
    const int played = Mix_PlayChannel(p_channel, _chunk, p_loops);
    if (played < 0) {
        Mix_UnregisterAllEffects(p_channel);
    }
    return played;
}

} // namespace engine

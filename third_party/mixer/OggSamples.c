#include "OggSamples.h"

#include <SDL.h>
#include <stdlib.h>

/* The declarations of the decoder compiled into the mixer (music_ogg_stb.c), with the same
 * options, so that these calls reach that one copy. */
#define STB_VORBIS_SDL 1
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_CRT 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#define STB_VORBIS_MAX_CHANNELS 8
#define STB_VORBIS_HEADER_ONLY 1
#include "stb_vorbis/stb_vorbis.h"

long fivefold_ogg_samples(const char* p_path, int* p_channels, int* p_sampleRate, short** p_samples) {
    *p_samples = NULL;
    SDL_RWops* file = SDL_RWFromFile(p_path, "rb");
    if (file == NULL) {
        return -1;
    }
    int error = 0;
    /* The decoder owns the file from here, and closes it on a failure too. */
    stb_vorbis* vorbis = stb_vorbis_open_rwops(file, 1, &error, NULL);
    if (vorbis == NULL) {
        return -1;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    *p_channels = info.channels;
    *p_sampleRate = (int)info.sample_rate;
    long capacity = (long)stb_vorbis_stream_length_in_samples(vorbis) + 4096;
    short* samples = malloc((size_t)capacity * (size_t)info.channels * sizeof(short));
    long frames = 0;
    while (samples != NULL) {
        if (frames == capacity) {
            capacity *= 2;
            short* grown = realloc(samples, (size_t)capacity * (size_t)info.channels * sizeof(short));
            if (grown == NULL) {
                free(samples);
                samples = NULL;
                break;
            }
            samples = grown;
        }
        const int got =
            stb_vorbis_get_samples_short_interleaved(vorbis, info.channels, samples + frames * info.channels,
                                                     (int)((capacity - frames) * info.channels));
        if (got <= 0) {
            break;
        }
        frames += got;
    }
    stb_vorbis_close(vorbis);
    if (samples == NULL) {
        return -1;
    }
    *p_samples = samples;
    return frames;
}

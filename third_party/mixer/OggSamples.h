#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the whole Ogg Vorbis file at p_path with the decoder built into the project's
 * SDL_mixer: interleaved 16-bit samples in *p_samples (free them with free()), the channel
 * count and the sample rate. Returns the number of frames, or -1 when the file cannot be
 * opened or is not Ogg Vorbis. */
long fivefold_ogg_samples(const char* p_path, int* p_channels, int* p_sampleRate, short** p_samples);

#ifdef __cplusplus
}
#endif

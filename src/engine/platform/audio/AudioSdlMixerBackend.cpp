#include "platform/audio/AudioSdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioClip.h"

namespace engine {

bool AudioSdlMixerBackend::OutputMayExist(const OutputHints& p_hints) {
    if (!p_hints.driver.empty() || !p_hints.pulseServer.empty()) {
        return true;
    }
    std::error_code ec;
    if (!p_hints.runtimeFolder.empty()) {
        for (const char* socket : {"pulse/native", "pipewire-0"}) {
            if (std::filesystem::exists(p_hints.runtimeFolder / socket, ec)) {
                return true;
            }
        }
    }
    for (std::filesystem::directory_iterator it(p_hints.alsaDevices, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Playback devices are pcmC<card>D<device>p.
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') {
            return true;
        }
    }
    return false;
}

AudioSdlMixerBackend::OutputHints AudioSdlMixerBackend::SystemHints() {
    const auto env = [](const char* p_name) {
        const char* value = std::getenv(p_name);
        return std::string(value != nullptr ? value : "");
    };
    return {env("SDL_AUDIODRIVER"), env("PULSE_SERVER"), env("XDG_RUNTIME_DIR"), "/dev/snd"};
}

AudioSdlMixerBackend::AudioSdlMixerBackend() {
#ifdef __linux__
    if (!OutputMayExist(SystemHints())) {
        spdlog::info("Audio: no sound card or sound server found; the game runs silent");
        return;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("Audio: no audio device ({}); running silent", SDL_GetError());
        return;
    }
    // OGG support is loaded on demand; WAV needs nothing.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, BUFFER_FRAMES) != 0) {
        spdlog::warn("Audio: no audio device ({}); running silent", Mix_GetError());
        Mix_Quit();
        // NOTE: the audio subsystem stays initialised: quitting it here waits for SDL's
        // device-watching thread (about 100 ms) before the first frame; SDL_Quit ends it.
        return;
    }
    _open = true;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        _frequency = frequency;
        _frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    }
    // Channels are allocated as sources ask for them.
    Mix_AllocateChannels(0);
}

AudioSdlMixerBackend::~AudioSdlMixerBackend() {
    if (_open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<AudioClip> AudioSdlMixerBackend::LoadClip(const std::filesystem::path& p_path) {
    std::string name = p_path.stem().string();
    if (!_open) {
        return AudioClip::Silent(std::move(name), 0);
    }
    // NOTE: SDL_mixer 2.6 leaks a source it was asked to free when the format is unknown,
    // so the file is closed here.
    SDL_RWops* file = SDL_RWFromFile(p_path.string().c_str(), "rb");
    Mix_Chunk* chunk = file != nullptr ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file != nullptr) {
        SDL_RWclose(file);
    }
    if (chunk == nullptr) {
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_path.string(), Mix_GetError());
        return AudioClip::Silent(std::move(name), 0);
    }
    const float length = _frameBytes > 0
                             ? static_cast<float>(chunk->alen / static_cast<Uint32>(_frameBytes)) /
                                   static_cast<float>(_frequency)
                             : 0;
    // Freeing a chunk halts the channels still playing it; the device outlives its chunks.
    std::shared_ptr<void> samples(
        chunk, [device = shared_from_this()](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return std::make_shared<AudioClip>(std::move(name), length, std::move(samples));
}

int AudioSdlMixerBackend::OpenChannel() {
    if (!_freeChannels.empty()) {
        const int channel = _freeChannels.back();
        _freeChannels.pop_back();
        return channel;
    }
    const int channel = _channelCount++;
    if (_open) {
        Mix_AllocateChannels(_channelCount);
        Mix_Volume(channel, MIX_MAX_VOLUME);
    }
    return channel;
}

void AudioSdlMixerBackend::CloseChannel(int p_channel) {
    if (p_channel < 0 || p_channel >= _channelCount) {
        return;
    }
    if (_open) {
        Mix_HaltChannel(p_channel);
        Mix_Resume(p_channel);
        Mix_Volume(p_channel, MIX_MAX_VOLUME);
    }
    _freeChannels.push_back(p_channel);
}

void AudioSdlMixerBackend::Play(int p_channel, const AudioClip* p_clip, bool p_loop) {
    if (!_open || p_channel < 0 || p_channel >= _channelCount) {
        return;
    }
    if (p_clip == nullptr || !p_clip->HasSamples()) {
        Mix_HaltChannel(p_channel);
        return;
    }
    auto* chunk = static_cast<Mix_Chunk*>(p_clip->Samples());
    if (Mix_PlayChannel(p_channel, chunk, p_loop ? -1 : 0) < 0) {
        spdlog::warn("Audio: cannot play {}: {}", p_clip->Name(), Mix_GetError());
    }
}

void AudioSdlMixerBackend::Stop(int p_channel) {
    if (_open && p_channel >= 0 && p_channel < _channelCount) {
        Mix_HaltChannel(p_channel);
    }
}

bool AudioSdlMixerBackend::IsPlaying(int p_channel) const {
    return _open && p_channel >= 0 && p_channel < _channelCount && Mix_Playing(p_channel) != 0;
}

void AudioSdlMixerBackend::SetGain(int p_channel, float p_gain) {
    if (_open && p_channel >= 0 && p_channel < _channelCount) {
        const auto volume = static_cast<int>(std::lround(std::clamp(p_gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        Mix_Volume(p_channel, volume);
    }
}

void AudioSdlMixerBackend::SetPaused(int p_channel, bool p_paused) {
    if (_open && p_channel >= 0 && p_channel < _channelCount) {
        if (p_paused) {
            Mix_Pause(p_channel);
        } else {
            Mix_Resume(p_channel);
        }
    }
}

} // namespace engine

#include "platform/audio/AudioSdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavHeader.h"

namespace engine {

AudioSdlMixerBackend::AudioSdlMixerBackend() {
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
    // Channels are allocated as sources ask for them.
    Mix_AllocateChannels(0);
}

AudioSdlMixerBackend::~AudioSdlMixerBackend() {
    if (_open) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

struct AudioSdlMixerBackend::Sound {
    std::filesystem::path path;
    bool streamed = false;
    bool failed = false;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    // Freeing a chunk or stream halts what plays it; the device outlives its clips.
    std::shared_ptr<AudioSdlMixerBackend> device;

    ~Sound() {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
        if (music != nullptr) {
            Mix_FreeMusic(music);
        }
    }
};

std::shared_ptr<AudioClip> AudioSdlMixerBackend::LoadClip(const std::filesystem::path& p_path,
                                                          bool p_streamed) {
    std::string name = p_path.stem().string();
    if (!_open) {
        return AudioClip::Silent(std::move(name), 0);
    }
    std::string error;
    const std::optional<WavHeader> header = WavHeader::Read(p_path, error);
    if (!header) {
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_path.string(), error);
        return AudioClip::Silent(std::move(name), 0);
    }
    auto sound = std::make_shared<Sound>();
    sound->path = p_path;
    sound->streamed = p_streamed;
    sound->device = shared_from_this();
    if (!p_streamed) {
        _pending.push_back(sound);
    }
    return std::make_shared<AudioClip>(std::move(name), header->LengthSeconds(), std::move(sound));
}

bool AudioSdlMixerBackend::Ready(Sound& p_sound) {
    if (p_sound.failed) {
        return false;
    }
    if (p_sound.chunk != nullptr || p_sound.music != nullptr) {
        return true;
    }
    if (p_sound.streamed) {
        p_sound.music = Mix_LoadMUS(p_sound.path.string().c_str());
    } else {
        // NOTE: SDL_mixer 2.6 leaks a source it was asked to free when the format is unknown,
        // so the file is closed here.
        SDL_RWops* file = SDL_RWFromFile(p_sound.path.string().c_str(), "rb");
        p_sound.chunk = file != nullptr ? Mix_LoadWAV_RW(file, 0) : nullptr;
        if (file != nullptr) {
            SDL_RWclose(file);
        }
    }
    if (p_sound.chunk == nullptr && p_sound.music == nullptr) {
        p_sound.failed = true;
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_sound.path.string(), Mix_GetError());
        return false;
    }
    return true;
}

void AudioSdlMixerBackend::DecodePending() {
    for (const std::weak_ptr<Sound>& pending : std::exchange(_pending, {})) {
        if (const std::shared_ptr<Sound> sound = pending.lock()) {
            Ready(*sound);
        }
    }
}

int AudioSdlMixerBackend::OpenChannel() {
    if (!_freeChannels.empty()) {
        const int channel = _freeChannels.back();
        _freeChannels.pop_back();
        return channel;
    }
    const int channel = _channelCount++;
    _gains.push_back(1.0f);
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
        Stop(p_channel);
        Mix_Resume(p_channel);
        Mix_Volume(p_channel, MIX_MAX_VOLUME);
    }
    _gains[static_cast<std::size_t>(p_channel)] = 1.0f;
    _freeChannels.push_back(p_channel);
}

void AudioSdlMixerBackend::Play(int p_channel, const AudioClip* p_clip, bool p_loop) {
    if (!_open || p_channel < 0 || p_channel >= _channelCount) {
        return;
    }
    Stop(p_channel);
    if (p_clip == nullptr || !p_clip->HasSamples()) {
        return;
    }
    auto* sound = static_cast<Sound*>(p_clip->Samples());
    if (!Ready(*sound)) {
        return;
    }
    if (sound->music != nullptr) {
        // One stream at a time: a stream started for another channel ends that one's play.
        _musicChannel = p_channel;
        Mix_VolumeMusic(static_cast<int>(std::lround(
            std::clamp(_gains[static_cast<std::size_t>(p_channel)], 0.0f, 1.0f) * MIX_MAX_VOLUME)));
        if (Mix_PlayMusic(sound->music, p_loop ? -1 : 1) < 0) {
            spdlog::warn("Audio: cannot play {}: {}", p_clip->Name(), Mix_GetError());
            _musicChannel = -1;
        }
        return;
    }
    if (Mix_PlayChannel(p_channel, sound->chunk, p_loop ? -1 : 0) < 0) {
        spdlog::warn("Audio: cannot play {}: {}", p_clip->Name(), Mix_GetError());
    }
}

void AudioSdlMixerBackend::Stop(int p_channel) {
    if (!_open || p_channel < 0 || p_channel >= _channelCount) {
        return;
    }
    if (IsMusicChannel(p_channel)) {
        Mix_HaltMusic();
        _musicChannel = -1;
    }
    Mix_HaltChannel(p_channel);
}

bool AudioSdlMixerBackend::IsPlaying(int p_channel) const {
    if (!_open || p_channel < 0 || p_channel >= _channelCount) {
        return false;
    }
    return IsMusicChannel(p_channel) ? Mix_PlayingMusic() != 0 : Mix_Playing(p_channel) != 0;
}

void AudioSdlMixerBackend::SetGain(int p_channel, float p_gain) {
    if (_open && p_channel >= 0 && p_channel < _channelCount) {
        _gains[static_cast<std::size_t>(p_channel)] = p_gain;
        const auto volume = static_cast<int>(std::lround(std::clamp(p_gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        Mix_Volume(p_channel, volume);
        if (IsMusicChannel(p_channel)) {
            Mix_VolumeMusic(volume);
        }
    }
}

void AudioSdlMixerBackend::SetPaused(int p_channel, bool p_paused) {
    if (_open && p_channel >= 0 && p_channel < _channelCount) {
        if (p_paused) {
            Mix_Pause(p_channel);
        } else {
            Mix_Resume(p_channel);
        }
        if (IsMusicChannel(p_channel)) {
            if (p_paused) {
                Mix_PauseMusic();
            } else {
                Mix_ResumeMusic();
            }
        }
    }
}

} // namespace engine

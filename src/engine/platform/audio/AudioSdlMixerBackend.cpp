#include "platform/audio/AudioSdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavHeader.h"

namespace engine {
namespace {
constexpr const char* LIBRARY = "libSDL2_mixer-2.0.so.0";

// The SDL_mixer functions the back end calls, found in the library opened at run time. The
// header gives their types only; nothing here links against the library.
struct Mixer {
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_LoadMUS) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&Mix_PauseMusic) pauseMusic = nullptr;
    decltype(&Mix_ResumeMusic) resumeMusic = nullptr;
};

Mixer g_mix;

// Fills g_mix; false with a reason. NOTE: the library is never closed: chunks and the
// device's thread may outlive any one back end.
bool LoadMixer(std::string& p_error) {
    if (g_mix.init != nullptr) {
        return true;
    }
    void* handle = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        p_error = std::string("cannot open ") + LIBRARY + ": " + (why != nullptr ? why : "unknown");
        return false;
    }
    Mixer mixer;
    bool complete = true;
    const auto find = [&](auto& p_function, const char* p_name) {
        p_function = reinterpret_cast<std::remove_reference_t<decltype(p_function)>>(dlsym(handle, p_name));
        complete = complete && p_function != nullptr;
    };
    find(mixer.init, "Mix_Init");
    find(mixer.quit, "Mix_Quit");
    find(mixer.openAudio, "Mix_OpenAudio");
    find(mixer.closeAudio, "Mix_CloseAudio");
    find(mixer.allocateChannels, "Mix_AllocateChannels");
    find(mixer.volume, "Mix_Volume");
    find(mixer.haltChannel, "Mix_HaltChannel");
    find(mixer.pause, "Mix_Pause");
    find(mixer.resume, "Mix_Resume");
    find(mixer.playChannel, "Mix_PlayChannel");
    find(mixer.playing, "Mix_Playing");
    find(mixer.loadWav, "Mix_LoadWAV_RW");
    find(mixer.freeChunk, "Mix_FreeChunk");
    find(mixer.loadMusic, "Mix_LoadMUS");
    find(mixer.freeMusic, "Mix_FreeMusic");
    find(mixer.playMusic, "Mix_PlayMusic");
    find(mixer.haltMusic, "Mix_HaltMusic");
    find(mixer.playingMusic, "Mix_PlayingMusic");
    find(mixer.volumeMusic, "Mix_VolumeMusic");
    find(mixer.pauseMusic, "Mix_PauseMusic");
    find(mixer.resumeMusic, "Mix_ResumeMusic");
    if (!complete) {
        p_error = std::string(LIBRARY) + " lacks a function the game uses";
        return false;
    }
    g_mix = mixer;
    return true;
}

int Volume(float p_gain) {
    return static_cast<int>(std::lround(std::clamp(p_gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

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
            g_mix.freeChunk(chunk);
        }
        if (music != nullptr) {
            g_mix.freeMusic(music);
        }
    }
};

AudioSdlMixerBackend::AudioSdlMixerBackend(bool p_openLater) {
    if (!p_openLater) {
        OpenDevice();
    }
}

void AudioSdlMixerBackend::OpenDevice() {
    if (_state != State::Waiting) {
        return;
    }
    _state = State::Silent;
    std::string error;
    if (!LoadMixer(error)) {
        spdlog::warn("AudioSdlMixerBackend::OpenDevice(): no audio mixer ({}); running silent", error);
        return;
    }
#ifdef __linux__
    if (!OutputMayExist(SystemHints())) {
        spdlog::info(
            "AudioSdlMixerBackend::OpenDevice(): no sound card or sound server found; the game runs silent");
        return;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("AudioSdlMixerBackend::OpenDevice(): no audio device ({}); running silent",
                     SDL_GetError());
        return;
    }
    // OGG support is loaded on demand; WAV needs nothing.
    g_mix.init(MIX_INIT_OGG);
    if (g_mix.openAudio(FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, BUFFER_FRAMES) != 0) {
        spdlog::warn("AudioSdlMixerBackend::OpenDevice(): no audio device ({}); running silent",
                     SDL_GetError());
        g_mix.quit();
        // NOTE: the audio subsystem stays initialised: quitting it here waits for SDL's
        // device-watching thread (about 100 ms); SDL_Quit ends it.
        return;
    }
    _state = State::Open;
    g_mix.allocateChannels(static_cast<int>(_channels.size()));
    // What the sources asked for while the device was not open yet.
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        Channel& channel = _channels[i];
        const int number = static_cast<int>(i);
        g_mix.volume(number, Volume(channel.gain));
        if (const std::shared_ptr<Sound> sound = std::exchange(channel.wanted, {}).lock()) {
            Start(number, *sound, channel.loop, sound->path.stem().string());
        }
        if (channel.paused) {
            g_mix.pause(number);
            if (IsMusicChannel(number)) {
                g_mix.pauseMusic();
            }
        }
    }
}

AudioSdlMixerBackend::~AudioSdlMixerBackend() {
    if (_state == State::Open) {
        g_mix.haltMusic();
        g_mix.haltChannel(-1);
        g_mix.closeAudio();
        g_mix.quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<AudioClip> AudioSdlMixerBackend::LoadClip(const std::filesystem::path& p_path,
                                                          bool p_streamed) {
    std::string name = p_path.stem().string();
    if (_state == State::Silent) {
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
    if (p_sound.failed || _state != State::Open) {
        return false;
    }
    if (p_sound.chunk != nullptr || p_sound.music != nullptr) {
        return true;
    }
    if (p_sound.streamed) {
        p_sound.music = g_mix.loadMusic(p_sound.path.string().c_str());
    } else {
        // NOTE: SDL_mixer 2.6 leaks a source it was asked to free when the format is unknown,
        // so the file is closed here.
        SDL_RWops* file = SDL_RWFromFile(p_sound.path.string().c_str(), "rb");
        p_sound.chunk = file != nullptr ? g_mix.loadWav(file, 0) : nullptr;
        if (file != nullptr) {
            SDL_RWclose(file);
        }
        // The mixer converts in a buffer sized for its widest step (mono 16-bit through
        // stereo float: four times the file) and keeps all of it; the samples need half.
        if (p_sound.chunk != nullptr && p_sound.chunk->allocated != 0 && p_sound.chunk->alen > 0) {
            if (void* fitted = SDL_realloc(p_sound.chunk->abuf, p_sound.chunk->alen)) {
                p_sound.chunk->abuf = static_cast<Uint8*>(fitted);
            }
        }
    }
    if (p_sound.chunk == nullptr && p_sound.music == nullptr) {
        p_sound.failed = true;
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_sound.path.string(), SDL_GetError());
        return false;
    }
    return true;
}

void AudioSdlMixerBackend::DecodePending() {
    OpenDevice();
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
    const int channel = static_cast<int>(_channels.size());
    _channels.emplace_back();
    if (_state == State::Open) {
        g_mix.allocateChannels(static_cast<int>(_channels.size()));
        g_mix.volume(channel, MIX_MAX_VOLUME);
    }
    return channel;
}

void AudioSdlMixerBackend::CloseChannel(int p_channel) {
    if (!Valid(p_channel)) {
        return;
    }
    Stop(p_channel);
    if (_state == State::Open) {
        g_mix.resume(p_channel);
        g_mix.volume(p_channel, MIX_MAX_VOLUME);
    }
    _channels[static_cast<std::size_t>(p_channel)] = Channel{};
    _freeChannels.push_back(p_channel);
}

void AudioSdlMixerBackend::Start(int p_channel, Sound& p_sound, bool p_loop, const std::string& p_name) {
    if (!Ready(p_sound)) {
        return;
    }
    if (p_sound.music != nullptr) {
        // One stream at a time: a stream started for another channel ends that one's play.
        _musicChannel = p_channel;
        g_mix.volumeMusic(Volume(_channels[static_cast<std::size_t>(p_channel)].gain));
        if (g_mix.playMusic(p_sound.music, p_loop ? -1 : 1) < 0) {
            spdlog::warn("AudioSdlMixerBackend::Start(): cannot play {}: {}", p_name, SDL_GetError());
            _musicChannel = -1;
        }
        return;
    }
    if (g_mix.playChannel(p_channel, p_sound.chunk, p_loop ? -1 : 0) < 0) {
        spdlog::warn("AudioSdlMixerBackend::Start(): cannot play {}: {}", p_name, SDL_GetError());
    }
}

void AudioSdlMixerBackend::Play(int p_channel, const AudioClip* p_clip, bool p_loop) {
    if (!Valid(p_channel) || _state == State::Silent) {
        return;
    }
    Stop(p_channel);
    if (p_clip == nullptr || !p_clip->HasSamples()) {
        return;
    }
    auto* sound = static_cast<Sound*>(p_clip->Samples());
    if (_state == State::Waiting) {
        Channel& channel = _channels[static_cast<std::size_t>(p_channel)];
        channel.wanted = std::shared_ptr<Sound>(p_clip->SamplesOwner(), sound);
        channel.loop = p_loop;
        return;
    }
    Start(p_channel, *sound, p_loop, p_clip->Name());
}

void AudioSdlMixerBackend::Stop(int p_channel) {
    if (!Valid(p_channel)) {
        return;
    }
    _channels[static_cast<std::size_t>(p_channel)].wanted.reset();
    if (_state != State::Open) {
        return;
    }
    if (IsMusicChannel(p_channel)) {
        g_mix.haltMusic();
        _musicChannel = -1;
    }
    g_mix.haltChannel(p_channel);
}

bool AudioSdlMixerBackend::IsPlaying(int p_channel) const {
    if (!Valid(p_channel)) {
        return false;
    }
    if (_state == State::Waiting) {
        return !_channels[static_cast<std::size_t>(p_channel)].wanted.expired();
    }
    if (_state != State::Open) {
        return false;
    }
    return IsMusicChannel(p_channel) ? g_mix.playingMusic() != 0 : g_mix.playing(p_channel) != 0;
}

void AudioSdlMixerBackend::SetGain(int p_channel, float p_gain) {
    if (!Valid(p_channel)) {
        return;
    }
    _channels[static_cast<std::size_t>(p_channel)].gain = p_gain;
    if (_state == State::Open) {
        g_mix.volume(p_channel, Volume(p_gain));
        if (IsMusicChannel(p_channel)) {
            g_mix.volumeMusic(Volume(p_gain));
        }
    }
}

void AudioSdlMixerBackend::SetPaused(int p_channel, bool p_paused) {
    if (!Valid(p_channel)) {
        return;
    }
    _channels[static_cast<std::size_t>(p_channel)].paused = p_paused;
    if (_state != State::Open) {
        return;
    }
    if (p_paused) {
        g_mix.pause(p_channel);
    } else {
        g_mix.resume(p_channel);
    }
    if (IsMusicChannel(p_channel)) {
        if (p_paused) {
            g_mix.pauseMusic();
        } else {
            g_mix.resumeMusic();
        }
    }
}

} // namespace engine

/*
 * Maps numbered channels onto SDL_mixer and keeps a record of each in _channels. The state leaves
 * Waiting once, for Open or Silent, and does not come back. While waiting, Play, SetGain and
 * SetPaused only fill in the records, and OpenDevice replays them when the device opens; after
 * that the calls go to SDL_mixer directly. A sound travels from LoadClip, which reads the header,
 * through Play and Start to Ready, which decodes it. _musicChannel names the channel that holds
 * the single music stream, which needs its own halt, volume and pause calls.
 */
#include "platform/audio/AudioSdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/EffectDecoder.h"
#include "platform/audio/SoundHeader.h"

namespace engine {
namespace {
// Rounds a linear gain to SDL_mixer's 0..128 scale: 0.5 gives 64 and 0.3 gives 38. A gain above 1,
// possible when a mixer group is set above 0 dB, comes out as full volume.
int Volume(float p_gain) {
    return static_cast<int>(std::lround(std::clamp(p_gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
} // namespace

bool AudioSdlMixerBackend::OutputMayExist(const OutputHints& p_hints) {
    if (!p_hints.driver.empty() || !p_hints.pulseServer.empty()) {
        return true;
    }
    // With an error code the file system calls do not throw, so a folder that is missing or
    // unreadable simply counts as no output found.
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
        // pcmC0D0p matches, while the capture device pcmC0D0c does not. The prefix test runs
        // first, so back() is not reached on an empty name.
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

// Starts as a path and gains either an effect or a music stream at its first play. The device
// refers back to it only weakly, so the two do not keep each other alive.
struct AudioSdlMixerBackend::Sound {
    std::filesystem::path path;
    bool streamed = false;
    bool failed = false;
    std::unique_ptr<Effect> effect;
    Mix_Music* music = nullptr;
    // Freeing a chunk or stream halts what plays it; the device outlives its clips.
    std::shared_ptr<AudioSdlMixerBackend> device;

    ~Sound() {
        // Members are destroyed in reverse order, which would let go of the device before the
        // effect. Freeing the samples here comes first, while the mixer is still open.
        effect.reset();
        if (music != nullptr) {
            Mix_FreeMusic(music);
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
    // Set before the attempts, so that each early return below leaves the back end silent and a
    // later call does not try again.
    _state = State::Silent;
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
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, BUFFER_FRAMES) != 0) {
        spdlog::warn("AudioSdlMixerBackend::OpenDevice(): no audio device ({}); running silent",
                     SDL_GetError());
        // NOTE: the audio subsystem stays initialised: quitting it here waits for SDL's
        // device-watching thread (about 100 ms); SDL_Quit ends it.
        return;
    }
    // Must come before the replay below: Start goes through Ready, which refuses to decode in any
    // other state.
    _state = State::Open;
    Mix_AllocateChannels(static_cast<int>(_channels.size()));
    // What the sources asked for while the device was not open yet.
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        Channel& channel = _channels[i];
        const int number = static_cast<int>(i);
        Mix_Volume(number, Volume(channel.gain));
        // A clip freed during the wait locks to null and its channel stays quiet. The exchange
        // also empties the record, which has no use once the device is open.
        if (const std::shared_ptr<Sound> sound = std::exchange(channel.wanted, {}).lock()) {
            Start(number, *sound, channel.loop, sound->path.stem().string());
        }
        // Pausing follows the start because SDL_mixer clears a channel's pause when it begins a
        // new sound.
        if (channel.paused) {
            Mix_Pause(number);
            if (IsMusicChannel(number)) {
                Mix_PauseMusic();
            }
        }
    }
}

AudioSdlMixerBackend::~AudioSdlMixerBackend() {
    if (_state == State::Open) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<AudioClip> AudioSdlMixerBackend::LoadClip(const std::filesystem::path& p_path,
                                                          bool p_streamed) {
    std::string name = p_path.stem().string();
    // Without a device the file is not even read, so the clip's length is 0. While waiting, the
    // header is read as usual, since the device may still open.
    if (_state == State::Silent) {
        return AudioClip::Silent(std::move(name), 0);
    }
    std::string error;
    const std::optional<SoundHeader> header = SoundHeader::Read(p_path, error);
    if (!header) {
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_path.string(), error);
        return AudioClip::Silent(std::move(name), 0);
    }
    auto sound = std::make_shared<Sound>();
    sound->path = p_path;
    sound->streamed = p_streamed;
    // Throws if the back end is not owned by a shared_ptr.
    sound->device = shared_from_this();
    return std::make_shared<AudioClip>(std::move(name), header->LengthSeconds(), std::move(sound));
}

bool AudioSdlMixerBackend::Ready(Sound& p_sound) {
    if (p_sound.failed || _state != State::Open) {
        return false;
    }
    if (p_sound.effect != nullptr || p_sound.music != nullptr) {
        return true;
    }
    if (p_sound.streamed) {
        p_sound.music = Mix_LoadMUS(p_sound.path.string().c_str());
    } else {
        p_sound.effect = Effect::Decode(p_sound.path);
    }
    if (p_sound.effect == nullptr && p_sound.music == nullptr) {
        // Remembered so that later plays neither retry the file nor log it again.
        p_sound.failed = true;
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_sound.path.string(), SDL_GetError());
        return false;
    }
    return true;
}

void AudioSdlMixerBackend::OpenOutput() {
    OpenDevice();
}

int AudioSdlMixerBackend::OpenChannel() {
    // The number closed last is reused first; CloseChannel has already put it back to its
    // defaults.
    if (!_freeChannels.empty()) {
        const int channel = _freeChannels.back();
        _freeChannels.pop_back();
        return channel;
    }
    const int channel = static_cast<int>(_channels.size());
    _channels.emplace_back();
    if (_state == State::Open) {
        Mix_AllocateChannels(static_cast<int>(_channels.size()));
        Mix_Volume(channel, MIX_MAX_VOLUME);
    }
    return channel;
}

void AudioSdlMixerBackend::CloseChannel(int p_channel) {
    if (!Valid(p_channel)) {
        return;
    }
    // Stopping comes before the record is reset and, for the channel holding the stream, also
    // gives the stream up.
    Stop(p_channel);
    if (_state == State::Open) {
        Mix_Resume(p_channel);
        Mix_Volume(p_channel, MIX_MAX_VOLUME);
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
        // The stream ignores the volume of mixer channels, so the channel's gain has to be applied
        // to it separately.
        Mix_VolumeMusic(Volume(_channels[static_cast<std::size_t>(p_channel)].gain));
        if (Mix_PlayMusic(p_sound.music, p_loop ? -1 : 1) < 0) {
            spdlog::warn("AudioSdlMixerBackend::Start(): cannot play {}: {}", p_name, SDL_GetError());
            _musicChannel = -1;
        }
        return;
    }
    // The loop counts differ: here 0 means one play with no repeats, while the stream above takes
    // 1 for a single play. In both, -1 repeats for ever.
    if (p_sound.effect->Play(p_channel, p_loop ? -1 : 0) < 0) {
        spdlog::warn("AudioSdlMixerBackend::Start(): cannot play {}: {}", p_name, SDL_GetError());
    }
}

void AudioSdlMixerBackend::Play(int p_channel, const AudioClip* p_clip, bool p_loop) {
    if (!Valid(p_channel) || _state == State::Silent) {
        return;
    }
    // Runs before the clip is checked, so playing null or a clip without samples still ends the
    // previous sound.
    Stop(p_channel);
    if (p_clip == nullptr || !p_clip->HasSamples()) {
        return;
    }
    auto* sound = static_cast<Sound*>(p_clip->Samples());
    if (_state == State::Waiting) {
        Channel& channel = _channels[static_cast<std::size_t>(p_channel)];
        // Shares ownership with the clip's data under its real type, then stores it weakly: a
        // request made during the wait does not keep a dropped clip alive.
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
    // Cleared in every state, so a stop during the wait cancels the pending start.
    _channels[static_cast<std::size_t>(p_channel)].wanted.reset();
    if (_state != State::Open) {
        return;
    }
    if (IsMusicChannel(p_channel)) {
        Mix_HaltMusic();
        _musicChannel = -1;
    }
    // Valid has ruled out -1, which SDL_mixer would take as all channels.
    Mix_HaltChannel(p_channel);
}

bool AudioSdlMixerBackend::IsPlaying(int p_channel) const {
    if (!Valid(p_channel)) {
        return false;
    }
    if (_state == State::Waiting) {
        // Time does not run for a pending sound: even a short clip without looping counts as
        // playing until it is stopped, replaced or freed.
        return !_channels[static_cast<std::size_t>(p_channel)].wanted.expired();
    }
    if (_state != State::Open) {
        return false;
    }
    return IsMusicChannel(p_channel) ? Mix_PlayingMusic() != 0 : Mix_Playing(p_channel) != 0;
}

void AudioSdlMixerBackend::SetGain(int p_channel, float p_gain) {
    if (!Valid(p_channel)) {
        return;
    }
    // Kept unclamped and in every state, because OpenDevice and Start read it later.
    _channels[static_cast<std::size_t>(p_channel)].gain = p_gain;
    if (_state == State::Open) {
        Mix_Volume(p_channel, Volume(p_gain));
        if (IsMusicChannel(p_channel)) {
            Mix_VolumeMusic(Volume(p_gain));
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

} // namespace engine

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

// SDL_mixer on the default output device: it mixes, resamples and decodes WAV and OGG.
// Each channel is one SDL_mixer channel. Without a device every call does nothing.
// Open one per process at most (Audio::UseSdlMixer), and only through a shared_ptr: clips keep
// the device open until they are freed.
class AudioSdlMixerBackend final : public AudioBackend,
                                   public std::enable_shared_from_this<AudioSdlMixerBackend> {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int BUFFER_FRAMES = 1024;

    AudioSdlMixerBackend();
    ~AudioSdlMixerBackend() override;

    bool IsOpen() const { return _open; }

    // Whether an output may exist: a driver named in SDL_AUDIODRIVER, a sound server's socket
    // in the runtime folder (PulseAudio, PipeWire), or a playback device in the ALSA device
    // folder. Probing without one prints a screen of ALSA errors and finds nothing.
    struct OutputHints {
        std::string driver;                  // SDL_AUDIODRIVER
        std::string pulseServer;             // PULSE_SERVER
        std::filesystem::path runtimeFolder; // XDG_RUNTIME_DIR
        std::filesystem::path alsaDevices;   // /dev/snd
    };
    static bool OutputMayExist(const OutputHints& p_hints);
    static OutputHints SystemHints();

    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& p_path) override;
    int OpenChannel() override;
    void CloseChannel(int p_channel) override;
    void Play(int p_channel, const AudioClip* p_clip, bool p_loop) override;
    void Stop(int p_channel) override;
    bool IsPlaying(int p_channel) const override;
    void SetGain(int p_channel, float p_gain) override;
    void SetPaused(int p_channel, bool p_paused) override;

private:
    bool _open = false;
    int _frequency = FREQUENCY;
    int _frameBytes = 4;
    int _channelCount = 0;
    std::vector<int> _freeChannels;
};

} // namespace engine

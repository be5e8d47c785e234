#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

// SDL_mixer on the default output device: it mixes, resamples and decodes WAV (the game's
// own build of it, linked in, knows no other format). Each channel is one SDL_mixer channel;
// a streamed clip plays as SDL_mixer's one music stream on behalf of its channel. Loading a
// clip reads only its header: the samples are decoded at its first play on an open device
// (a sound the session never plays costs no memory; decoding one takes well under a
// millisecond); a file that cannot be decoded logs once and plays silence.
//
// Opened later (p_openLater), the back end opens the device in OpenOutput, which the
// application calls once its first frame is on the display; until then every source works
// on recorded state (gains, pauses, what plays), which the device then takes over, so music
// started before the first frame begins as the device opens. Without a device every call
// does nothing, after one log line.
// Open one per process at most (Audio::UseSdlMixer), and only through a shared_ptr: clips keep
// the device open until they are freed.
class AudioSdlMixerBackend final : public AudioBackend,
                                   public std::enable_shared_from_this<AudioSdlMixerBackend> {
public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int BUFFER_FRAMES = 1024;

    explicit AudioSdlMixerBackend(bool p_openLater = false);
    ~AudioSdlMixerBackend() override;

    // The device is open and plays (false while it waits to be opened, or without one).
    bool IsOpen() const { return _state == State::Open; }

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

    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& p_path, bool p_streamed) override;
    void OpenOutput() override;
    int OpenChannel() override;
    void CloseChannel(int p_channel) override;
    void Play(int p_channel, const AudioClip* p_clip, bool p_loop) override;
    void Stop(int p_channel) override;
    bool IsPlaying(int p_channel) const override;
    void SetGain(int p_channel, float p_gain) override;
    void SetPaused(int p_channel, bool p_paused) override;

    // Clip data of this back end (AudioClip::Samples()); defined in the source.
    struct Sound;

private:
    enum class State { Waiting, Open, Silent };
    struct Channel {
        float gain = 1.0f;
        bool paused = false;
        // While waiting for the device: what the channel was last asked to play.
        std::weak_ptr<Sound> wanted;
        bool loop = false;
    };

    void OpenDevice();
    // The chunk or stream of p_sound, decoded now if it was not yet; false if it cannot be.
    bool Ready(Sound& p_sound);
    void Start(int p_channel, Sound& p_sound, bool p_loop, const std::string& p_name);
    bool IsMusicChannel(int p_channel) const { return _musicChannel >= 0 && p_channel == _musicChannel; }
    bool Valid(int p_channel) const {
        return p_channel >= 0 && p_channel < static_cast<int>(_channels.size());
    }

    State _state = State::Waiting;
    int _musicChannel = -1;
    std::vector<Channel> _channels;
    std::vector<int> _freeChannels;
};

} // namespace engine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

// SDL_mixer on the default output device: it mixes, resamples and decodes WAV and OGG.
// Each channel is one SDL_mixer channel; a streamed clip plays as SDL_mixer's one music
// stream on behalf of its channel. Loading a clip reads only its header: the samples are
// decoded at its first play or by DecodePending, whichever comes first, so that opening
// the game does not wait for sounds it has not played yet. Without a device every call
// does nothing.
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

    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& p_path, bool p_streamed) override;
    void DecodePending() override;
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
    // The chunk or stream of p_clip, decoded now if it was not yet; false if it cannot be.
    bool Ready(Sound& p_sound);
    bool IsMusicChannel(int p_channel) const { return _musicChannel >= 0 && p_channel == _musicChannel; }

    bool _open = false;
    int _musicChannel = -1;
    std::vector<float> _gains;
    std::vector<std::weak_ptr<Sound>> _pending;
    int _channelCount = 0;
    std::vector<int> _freeChannels;
};

} // namespace engine

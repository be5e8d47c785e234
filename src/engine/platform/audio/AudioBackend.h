#pragma once

#include <filesystem>
#include <memory>

namespace engine {

class AudioClip;

// What a device does for the audio sources: decode clips and play them on numbered
// channels, one channel per source. Gains are linear and already include the mixer's
// group and master volumes.
class AudioBackend {
public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    // Never null: a file that cannot be decoded gives a silent clip named after its stem.
    // A streamed clip (long music) is read from its file while it plays instead of being
    // decoded whole; one streamed clip plays at a time.
    virtual std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& p_path, bool p_streamed) = 0;
    // Opens an output device that was left to open later; the application calls this once
    // its first frame is on the display. Clips are decoded at their first play.
    virtual void OpenOutput() {}

    virtual int OpenChannel() = 0;
    virtual void CloseChannel(int p_channel) = 0;
    // Restarts the channel from the clip's beginning; a null or silent clip only stops it.
    virtual void Play(int p_channel, const AudioClip* p_clip, bool p_loop) = 0;
    virtual void Stop(int p_channel) = 0;
    virtual bool IsPlaying(int p_channel) const = 0;
    virtual void SetGain(int p_channel, float p_gain) = 0;
    virtual void SetPaused(int p_channel, bool p_paused) = 0;
};

} // namespace engine

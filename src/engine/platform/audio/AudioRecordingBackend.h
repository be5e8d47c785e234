#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

// A silent back end. A channel counts as playing for its clip's length on the game clock
// (for ever when looping), and every play, stop, gain and pause can be kept in a log
// stamped with the game time and frame, for tests.
class AudioRecordingBackend final : public AudioBackend {
public:
    enum class Kind { Play, Stop, Gain, Pause, Resume };
    struct Entry {
        Kind kind;
        int channel;
        std::string clip; // the channel's clip at that moment; empty without one
        float gain;       // the channel's gain at that moment
        double time;
        std::int64_t frame;
    };

    explicit AudioRecordingBackend(bool p_keepLog = true) : _keepLog(p_keepLog) {}

    const std::vector<Entry>& Entries() const { return _entries; }
    void Clear() { _entries.clear(); }
    // Frames at which the clip was started, in order.
    std::vector<std::int64_t> PlayFrames(std::string_view p_clip) const;
    float Gain(int p_channel) const;
    std::size_t OpenChannels() const;

    // WAV lengths are read from the file; any other file gives a clip of length 0.
    std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& p_path, bool p_streamed) override;
    int OpenChannel() override;
    void CloseChannel(int p_channel) override;
    void Play(int p_channel, const AudioClip* p_clip, bool p_loop) override;
    void Stop(int p_channel) override;
    bool IsPlaying(int p_channel) const override;
    void SetGain(int p_channel, float p_gain) override;
    void SetPaused(int p_channel, bool p_paused) override;

private:
    struct Channel {
        bool open = false;
        std::string clip;
        float length = 0;
        bool loop = false;
        bool playing = false;
        bool paused = false;
        double startedAt = 0;
        double pausedAt = 0;
        float gain = 1;
    };
    Channel* Find(int p_channel);
    const Channel* Find(int p_channel) const;
    void Record(Kind p_kind, int p_channel, const Channel& p_state);

    bool _keepLog;
    std::vector<Channel> _channels;
    std::vector<Entry> _entries;
};

} // namespace engine

/*
 * Models audio channels as plain records and plays nothing. OpenChannel hands out a slot number,
 * Play stamps the slot with the clip's length and the game time, and IsPlaying works out from that
 * stamp whether the clip is still running. Calls that take a channel number reach its slot through
 * Find, which ignores numbers that are not open. Play, Stop, SetGain and SetPaused finish in
 * Record, which copies the slot's state into the log that PlayFrames searches.
 */
#include "platform/audio/AudioRecordingBackend.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundHeader.h"
#include "platform/scene/Time.h"

namespace engine {
namespace {
// Game time is a sum of frame deltas: without a tolerance a clip of 30 frames would end a
// frame late.
constexpr double TIME_EPSILON = 1e-6;
} // namespace

std::shared_ptr<AudioClip> AudioRecordingBackend::LoadClip(const std::filesystem::path& p_path, bool) {
    std::string name = p_path.stem().string();
    // The header is enough for a length; nothing here would use the samples.
    std::string error;
    const std::optional<SoundHeader> header = SoundHeader::Read(p_path, error);
    if (!header) {
        spdlog::error("AudioClip::Load(): cannot read {}: {}", p_path.string(), error);
        return AudioClip::Silent(std::move(name), 0);
    }
    return AudioClip::Silent(std::move(name), header->LengthSeconds());
}

// Takes the lowest closed slot before growing the vector: with 0, 1 and 2 open, closing 1 makes
// the next call return 1. The slot is reset first, so the new owner starts at gain 1 with no clip.
int AudioRecordingBackend::OpenChannel() {
    for (std::size_t i = 0; i < _channels.size(); ++i) {
        if (!_channels[i].open) {
            _channels[i] = Channel{};
            _channels[i].open = true;
            return static_cast<int>(i);
        }
    }
    _channels.push_back(Channel{});
    _channels.back().open = true;
    return static_cast<int>(_channels.size() - 1);
}

// The slot stays in the vector, so the numbers of the other channels remain valid. Closing leaves
// no log entry.
void AudioRecordingBackend::CloseChannel(int p_channel) {
    if (Channel* c = Find(p_channel)) {
        c->open = false;
        c->playing = false;
    }
}

void AudioRecordingBackend::Play(int p_channel, const AudioClip* p_clip, bool p_loop) {
    Channel* c = Find(p_channel);
    if (c == nullptr) {
        return;
    }
    c->clip = p_clip != nullptr ? p_clip->Name() : std::string();
    c->length = p_clip != nullptr ? p_clip->Length() : 0;
    c->loop = p_loop;
    // A clip of length 0, or none, does not count as playing even when looped, yet the start is
    // still logged.
    c->playing = c->length > 0;
    c->paused = false;
    c->startedAt = Time::time();
    Record(Kind::Play, p_channel, *c);
}

void AudioRecordingBackend::Stop(int p_channel) {
    if (Channel* c = Find(p_channel)) {
        c->playing = false;
        c->paused = false;
        Record(Kind::Stop, p_channel, *c);
    }
}

// The playing flag stays set when a clip runs out; the end comes from the clock. A clip of 0.5 s
// started at 2.0 stops counting as playing once the time reaches 2.5.
bool AudioRecordingBackend::IsPlaying(int p_channel) const {
    const Channel* c = Find(p_channel);
    if (c == nullptr || !c->playing) {
        return false;
    }
    if (c->loop || c->paused) {
        return true;
    }
    return Time::time() + TIME_EPSILON < c->startedAt + static_cast<double>(c->length);
}

void AudioRecordingBackend::SetGain(int p_channel, float p_gain) {
    if (Channel* c = Find(p_channel)) {
        c->gain = p_gain;
        Record(Kind::Gain, p_channel, *c);
    }
}

void AudioRecordingBackend::SetPaused(int p_channel, bool p_paused) {
    Channel* c = Find(p_channel);
    // Repeated requests and pauses of a finished clip are dropped, so the log holds real changes
    // only.
    if (c == nullptr || c->paused == p_paused || (p_paused && !IsPlaying(p_channel))) {
        return;
    }
    c->paused = p_paused;
    // Started at 1, paused at 3 and resumed at 8, a clip gets a start time of 6: two seconds of it
    // are used up.
    if (p_paused) {
        c->pausedAt = Time::time();
    } else {
        // Paused time does not count against the clip's length.
        c->startedAt += Time::time() - c->pausedAt;
    }
    Record(p_paused ? Kind::Pause : Kind::Resume, p_channel, *c);
}

std::vector<std::int64_t> AudioRecordingBackend::PlayFrames(std::string_view p_clip) const {
    std::vector<std::int64_t> frames;
    for (const Entry& e : _entries) {
        if (e.kind == Kind::Play && e.clip == p_clip) {
            frames.push_back(e.frame);
        }
    }
    return frames;
}

float AudioRecordingBackend::Gain(int p_channel) const {
    const Channel* c = Find(p_channel);
    return c != nullptr ? c->gain : 0.0f;
}

std::size_t AudioRecordingBackend::OpenChannels() const {
    std::size_t count = 0;
    for (const Channel& c : _channels) {
        count += c.open ? 1 : 0;
    }
    return count;
}

// The pointer is good until OpenChannel next grows the vector, so use it at once and do not keep
// it.
AudioRecordingBackend::Channel* AudioRecordingBackend::Find(int p_channel) {
    if (p_channel < 0 || static_cast<std::size_t>(p_channel) >= _channels.size() ||
        !_channels[static_cast<std::size_t>(p_channel)].open) {
        return nullptr;
    }
    return &_channels[static_cast<std::size_t>(p_channel)];
}

const AudioRecordingBackend::Channel* AudioRecordingBackend::Find(int p_channel) const {
    return const_cast<AudioRecordingBackend*>(this)->Find(p_channel);
}

void AudioRecordingBackend::Record(Kind p_kind, int p_channel, const Channel& p_state) {
    if (_keepLog) {
        _entries.push_back({p_kind, p_channel, p_state.clip, p_state.gain, Time::time(), Time::frameCount()});
    }
}

} // namespace engine

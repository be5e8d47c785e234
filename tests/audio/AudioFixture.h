/*
 * Puts a recording back end under the audio layer so that a test can read back what was played or
 * stopped, on which channel and frame. The recorder is installed after the base set-up and shared
 * with the test through one pointer, which EntriesOf filters by kind and channel. WriteToneWav is
 * separate: it writes a playable tone for tests that load clips from disk.
 */
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace fivefold_test {

// A clean engine with a fresh recording back end.
class AudioTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        recorder = engine::Audio::UseRecording();
    }
    // The recorder stays installed while the base class tears down, and is taken out last.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Audio::SetBackend(nullptr);
    }

    std::vector<engine::AudioRecordingBackend::Entry> EntriesOf(engine::AudioRecordingBackend::Kind p_kind,
                                                                int p_channel) const {
        std::vector<engine::AudioRecordingBackend::Entry> out;
        for (const auto& e : recorder->Entries()) {
            if (e.kind == p_kind && e.channel == p_channel) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::shared_ptr<engine::AudioRecordingBackend> recorder;
};

// A mono PCM sine tone, 16-bit or 8-bit: the smallest real clip file a test needs.
inline void WriteToneWav(const std::filesystem::path& p_path, double p_seconds, int p_rate = 22050,
                         int p_bits = 16) {
    const auto frames = static_cast<std::uint32_t>(std::lround(p_seconds * p_rate));
    const auto bytes = static_cast<std::uint32_t>(p_bits / 8);
    std::ofstream out(p_path, std::ios::binary);
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    const std::uint32_t dataBytes = frames * bytes;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. A 0.25 s tone at the defaults has 5513 frames, so 11026 data
    // bytes and a size of 11062.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(static_cast<std::uint32_t>(p_rate));
    u32(static_cast<std::uint32_t>(p_rate) * bytes);
    u16(static_cast<std::uint16_t>(bytes));
    u16(static_cast<std::uint16_t>(p_bits));
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 0.25 * std::sin(2 * M_PI * 440.0 * i / p_rate);
        if (p_bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128, so this tone stays between 96
            // and 160.
            out.put(static_cast<char>(128 + std::lround(sample * 127)));
        } else {
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767))));
        }
    }
}

} // namespace fivefold_test

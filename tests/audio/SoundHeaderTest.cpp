// A clip's length from its file's header, without decoding: the effects' WAV and the music's
// Ogg Vorbis, checked against the decoder the game plays with, and files that say no length.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "AudioFixture.h"
#include "OggSamples.h"
#include "platform/audio/SoundHeader.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::SoundHeader;

const fs::path MUSIC = fs::path(FIVEFOLD_SOURCE_DATA_DIR) / "sounds" / "Background.ogg";

std::string Bytes(const fs::path& p_path) {
    std::ifstream file(p_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p_path, const std::string& p_bytes) {
    std::ofstream(p_path, std::ios::binary) << p_bytes;
}

TEST(SoundHeaderTest, TheMusicsLengthIsWhatTheDecoderPlays) {
    int channels = 0;
    int rate = 0;
    short* raw = nullptr;
    const long frames = fivefold_ogg_samples(MUSIC.c_str(), &channels, &rate, &raw);
    const std::unique_ptr<short, decltype(&std::free)> samples(raw, &std::free);
    ASSERT_GT(frames, 0);

    std::string error;
    const auto header = SoundHeader::Read(MUSIC, error);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(header->channels, channels);
    EXPECT_EQ(header->sampleRate, rate);
    EXPECT_EQ(header->frames, frames);
    EXPECT_NEAR(header->LengthSeconds(), static_cast<double>(frames) / rate, 1e-4);
}

TEST(SoundHeaderTest, AWavesLengthComesFromItsDataChunk) {
    const fivefold_test::ScratchFolder dir;
    fivefold_test::WriteToneWav(dir.Path() / "Tone.wav", 0.25);
    std::string error;
    const auto header = SoundHeader::Read(dir.Path() / "Tone.wav", error);
    ASSERT_TRUE(header) << error;
    EXPECT_EQ(header->channels, 1);
    EXPECT_EQ(header->sampleRate, 22050);
    EXPECT_EQ(header->frames, 5513); // 0.25 s at 22050 Hz, rounded
}

TEST(SoundHeaderTest, FilesThatSayNoLengthAreRefusedWithTheReason) {
    const fivefold_test::ScratchFolder dir;
    const std::string ogg = Bytes(MUSIC);
    ASSERT_GT(ogg.size(), 100000u);
    std::string notVorbis = ogg;
    notVorbis.replace(notVorbis.find("vorbis"), 6, "vorbiz");
    // A chunk of 4 GiB less one byte skips its pad byte too: the skip must not wrap round to
    // nothing and read the chunk's own bytes as the data chunk.
    const std::string mono16("fmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 24);
    const std::string hugeChunk = std::string("RIFF\0\0\0\0WAVE", 12) + mono16 +
                                  std::string("junk\xff\xff\xff\xff", 8) +
                                  std::string("data\x04\0\0\0\0\0\0\0", 12);
    const struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"headers only", ogg.substr(0, 4000), "an Ogg Vorbis file cut short: no page gives its length"},
        {"cut in its first page", ogg.substr(0, 40), "an Ogg file without a Vorbis stream"},
        {"Ogg of another codec", notVorbis, "an Ogg file without a Vorbis stream"},
        {"only the capture pattern", "OggS", "an Ogg file without a Vorbis stream"},
        {"text", "not a sound at all", "neither a RIFF WAVE nor an Ogg Vorbis file"},
        {"empty", "", "neither a RIFF WAVE nor an Ogg Vorbis file"},
        {"WAVE without chunks", std::string("RIFF\x04\0\0\0WAVE", 12), "no format and data chunks"},
        {"data inside a chunk of 4 GiB", hugeChunk, "no format and data chunks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Path() / "Clip.ogg";
        Write(file, c.bytes);
        std::string error;
        EXPECT_FALSE(SoundHeader::Read(file, error));
        EXPECT_EQ(error, c.reason);
    }
    std::string error;
    EXPECT_FALSE(SoundHeader::Read(dir.Path() / "Missing.ogg", error));
    EXPECT_EQ(error, "cannot open the file");
}

// A stream cut short mid-way (a download that stopped) still gives the length that is there.
TEST(SoundHeaderTest, ACutMusicFileGivesTheLengthItHolds) {
    const fivefold_test::ScratchFolder dir;
    const std::string ogg = Bytes(MUSIC);
    Write(dir.Path() / "Half.ogg", ogg.substr(0, ogg.size() / 2));
    std::string error;
    const auto whole = SoundHeader::Read(MUSIC, error);
    const auto half = SoundHeader::Read(dir.Path() / "Half.ogg", error);
    ASSERT_TRUE(whole && half) << error;
    EXPECT_GT(half->frames, whole->frames / 3);
    EXPECT_LT(half->frames, whole->frames * 2 / 3);

    // Bytes after the last page (a tag block, padding) hide nothing: its page is still found.
    Write(dir.Path() / "Padded.ogg", ogg + std::string(20000, '\0'));
    const auto padded = SoundHeader::Read(dir.Path() / "Padded.ogg", error);
    ASSERT_TRUE(padded) << error;
    EXPECT_EQ(padded->frames, whole->frames);
}

} // namespace

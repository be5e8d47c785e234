/*
 * Walks the chunks of a RIFF WAVE file to its format and data size, and turns these into a length
 * in seconds. Read takes the fields from the "fmt " chunk and returns at the header of the "data"
 * chunk, so no sample is read; the format has to come first. LengthSeconds needs only those fields
 * and gives 0 when they hold no rate or no whole byte per sample.
 */
#include "platform/audio/WavHeader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {
// The bytes are read as unsigned, because a plain char of 0x80 or more may be negative and its
// sign would fill the higher bits.
std::uint32_t Le32(const char* p_bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(p_bytes);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint16_t Le16(const char* p_bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(p_bytes);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
} // namespace

float WavHeader::LengthSeconds() const {
    // 16-bit stereo has 4 bytes a frame, so 176402 data bytes at a rate of 44100 are 44100 whole
    // frames, 1 second.
    const long long frameBytes = static_cast<long long>(bitsPerSample / 8) * channels;
    if (frameBytes <= 0 || sampleRate <= 0) {
        return 0;
    }
    // NOLINTNEXTLINE(bugprone-integer-division): whole frames only; a partial frame does not play.
    return static_cast<float>(static_cast<double>(dataBytes / frameBytes) / sampleRate);
}

std::optional<WavHeader> WavHeader::Read(const std::filesystem::path& p_path, std::string& p_error) {
    std::ifstream file(p_path, std::ios::binary);
    if (!file) {
        p_error = "cannot open the file";
        return std::nullopt;
    }
    std::array<char, 12> riff{};
    if (!file.read(riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        p_error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    WavHeader header;
    bool haveFormat = false;
    // Chunks until the data chunk; anything else (lists, cues) is skipped by its size.
    for (std::array<char, 8> chunk{}; file.read(chunk.data(), chunk.size());) {
        const std::uint32_t size = Le32(chunk.data() + 4);
        if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
            std::array<char, 16> format{};
            // The size test also keeps the subtraction in the seek below from wrapping around.
            if (size < format.size() || !file.read(format.data(), format.size())) {
                break;
            }
            header.channels = Le16(format.data() + 2);
            header.sampleRate = static_cast<int>(Le32(format.data() + 4));
            header.bitsPerSample = Le16(format.data() + 14);
            haveFormat = true;
            // Skips the rest of a longer format chunk and the pad byte after an odd size, as the
            // next chunk starts at an even place. A size of 18 skips 2 bytes.
            file.seekg(static_cast<std::streamoff>(size - format.size() + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
            if (!haveFormat) {
                break;
            }
            header.dataBytes = size;
            return header;
        } else {
            // A size of 5 skips 6 bytes. After a jump past the end of the file the next read
            // fails, which ends the loop with the error below.
            file.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    p_error = "no format and data chunks";
    return std::nullopt;
}

} // namespace engine

/*
 * Finds a sound file's channels, sample rate and length in frames from its headers alone. Read
 * looks at the first four bytes: "OggS" sends the open file to ReadOgg, whose serial number then
 * lets ReadOggLength pick that stream's pages out of the end of the file; everything else goes to
 * WavHeader. A failure comes back as nothing, with the reason in p_error.
 */
#include "platform/audio/SoundHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/WavHeader.h"

namespace engine {
namespace {

constexpr std::size_t PAGE_HEADER = 27; // up to and with the segment count
// 27 + 255 + 65025 = 65307 bytes: the fixed header, up to 255 segment sizes and as many segments
// of up to 255 bytes. A tail this long holds the start of the last page however big it is, if the
// file ends with that page.
constexpr std::size_t MAX_PAGE = PAGE_HEADER + 255 + 255 * 255;
// The identification packet opens the first page; a last page is rarely longer than a few KB.
constexpr std::size_t FIRST_READ = 4096;
constexpr std::size_t TAIL_READ = 16384;

// The lowest byte comes first in the file, so the loop starts from the last: 44 AC 00 00 gives
// 0xAC44, which is 44100.
std::uint64_t Le(const unsigned char* p_bytes, int p_count) {
    std::uint64_t value = 0;
    for (int i = p_count - 1; i >= 0; --i) {
        value = value << 8 | p_bytes[i];
    }
    return value;
}

// The size test comes first, so after a true result the callers may read the 27 fixed bytes at
// p_at without leaving the buffer.
bool IsPageAt(const std::vector<unsigned char>& p_bytes, std::size_t p_at) {
    return p_at + PAGE_HEADER <= p_bytes.size() && std::memcmp(p_bytes.data() + p_at, "OggS", 4) == 0 &&
           p_bytes[p_at + 4] == 0;
}

// The first page must open a Vorbis stream: its first packet is the identification header.
std::optional<SoundHeader> ReadOgg(std::ifstream& p_file, std::uintmax_t p_size, std::uint32_t& p_serial,
                                   std::string& p_error) {
    // A file under 4096 bytes is asked only for what it has, since a short read counts as a
    // failure below.
    std::vector<unsigned char> first(static_cast<std::size_t>(std::min<std::uintmax_t>(p_size, FIRST_READ)));
    p_file.seekg(0);
    if (!p_file.read(reinterpret_cast<char*>(first.data()), static_cast<std::streamsize>(first.size()))) {
        p_error = "cannot read the file";
        return std::nullopt;
    }
    // Byte 26 counts the segment sizes, one byte each, that stand before the packet. With one
    // segment the packet starts at 28, its channels are at 39 and its rate at 40 to 43, so 44
    // bytes must be there.
    const std::size_t packet = PAGE_HEADER + (first.size() > 26 ? first[26] : 0);
    // Packet type 1 "vorbis", version, channels, rate.
    if (!IsPageAt(first, 0) || packet + 16 > first.size() || first[packet] != 1 ||
        std::memcmp(first.data() + packet + 1, "vorbis", 6) != 0) {
        p_error = "an Ogg file without a Vorbis stream";
        return std::nullopt;
    }
    p_serial = static_cast<std::uint32_t>(Le(first.data() + 14, 4));
    SoundHeader header;
    header.channels = first[packet + 11];
    header.sampleRate = static_cast<int>(Le(first.data() + packet + 12, 4));
    // A rate above 2147483647 turns negative in the cast to int and is refused here along with 0.
    if (header.channels == 0 || header.sampleRate <= 0) {
        p_error = "a Vorbis stream without channels or sample rate";
        return std::nullopt;
    }
    return header;
}

// The length is the position (in frames) of the stream's last page that has one, looked for in
// the last p_tail bytes.
bool ReadOggLength(std::ifstream& p_file, std::uintmax_t p_size, std::uint32_t p_serial, std::size_t p_tail,
                   SoundHeader& p_header) {
    const std::uintmax_t tail = std::min<std::uintmax_t>(p_size, p_tail);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(tail));
    p_file.seekg(static_cast<std::streamoff>(p_size - tail));
    if (!p_file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return false;
    }
    // Backwards, so the first match is the last page. The + 1 makes up for the at-- in the test:
    // in 16384 bytes the first place tried is 16357, the last where a header fits, and 0 is tried
    // too. Under 27 bytes the loop does not run.
    for (std::size_t at = bytes.size() >= PAGE_HEADER ? bytes.size() - PAGE_HEADER + 1 : 0; at-- > 0;) {
        if (!IsPageAt(bytes, at) || static_cast<std::uint32_t>(Le(bytes.data() + at + 14, 4)) != p_serial) {
            continue;
        }
        // -1: no packet ends on this page; 0: a header page, so no sound has come yet.
        if (const auto position = static_cast<std::int64_t>(Le(bytes.data() + at + 6, 8)); position > 0) {
            p_header.frames = position;
            return true;
        }
    }
    return false;
}

} // namespace

float SoundHeader::LengthSeconds() const {
    return sampleRate > 0 ? static_cast<float>(static_cast<double>(frames) / sampleRate) : 0.0f;
}

std::optional<SoundHeader> SoundHeader::Read(const std::filesystem::path& p_path, std::string& p_error) {
    std::ifstream file(p_path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(p_path, ec);
    if (!file || ec) {
        p_error = "cannot open the file";
        return std::nullopt;
    }
    std::array<char, 4> magic{};
    if (!file.read(magic.data(), magic.size()) || std::memcmp(magic.data(), "OggS", 4) != 0) {
        file.close();
        const std::optional<WavHeader> wav = WavHeader::Read(p_path, p_error);
        if (!wav) {
            // A RIFF file keeps WavHeader's more exact reason.
            if (std::memcmp(magic.data(), "RIFF", 4) != 0) {
                p_error = "neither a RIFF WAVE nor an Ogg Vorbis file";
            }
            return std::nullopt;
        }
        SoundHeader header;
        header.channels = wav->channels;
        header.sampleRate = wav->sampleRate;
        const long long frameBytes = static_cast<long long>(wav->bitsPerSample / 8) * wav->channels;
        // A partial last frame is not counted. Under 8 bits a sample the frame size comes out as
        // 0, which must not be divided by.
        header.frames = frameBytes > 0 ? wav->dataBytes / frameBytes : 0;
        return header;
    }
    std::uint32_t serial = 0;
    std::optional<SoundHeader> header = ReadOgg(file, size, serial, p_error);
    // The long tail is read only when the short one shows no usable page, as when the last page is
    // longer than 16384 bytes. A file no longer than the short tail has been searched whole by
    // then, so it is not read again.
    if (header && !ReadOggLength(file, size, serial, TAIL_READ, *header) &&
        (size <= TAIL_READ || !ReadOggLength(file, size, serial, MAX_PAGE, *header))) {
        p_error = "an Ogg Vorbis file cut short: no page gives its length";
        return std::nullopt;
    }
    return header;
}

} // namespace engine

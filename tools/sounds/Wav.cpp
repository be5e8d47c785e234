/*
 * Converts float channels to interleaved 16-bit PCM and stores or loads them as RIFF/WAVE files.
 * Writing builds the complete file in memory, header first, then sends it out in one call. Reading
 * loads the whole file and walks its chunks until it meets the samples, which must come after the
 * format. The byte helpers set the byte order by hand, so the host's own order does not matter.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sounds {

namespace {

// Low byte first, as RIFF requires: 0x1234 is stored as 34 12.
void PutU16(std::string& p_bytes, std::uint16_t p_value) {
    p_bytes.push_back(static_cast<char>(p_value & 0xFFu));
    p_bytes.push_back(static_cast<char>((p_value >> 8u) & 0xFFu));
}

void PutU32(std::string& p_bytes, std::uint32_t p_value) {
    PutU16(p_bytes, static_cast<std::uint16_t>(p_value & 0xFFFFu));
    PutU16(p_bytes, static_cast<std::uint16_t>(p_value >> 16u));
}

std::uint32_t GetU32(const std::string& p_bytes, std::size_t p_at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Going through unsigned char matters where char is signed: a byte of 0x80 or more would
        // otherwise extend its sign over the higher bytes. The caller must make sure four bytes
        // exist at p_at.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(p_bytes[p_at + i])) << (8u * i);
    }
    return value;
}

std::uint16_t GetU16(const std::string& p_bytes, std::size_t p_at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p_bytes[p_at]) |
                                      (static_cast<unsigned char>(p_bytes[p_at + 1]) << 8u));
}

std::int16_t ToPcm(float p_sample) {
    // Scaling by 32767 keeps both directions symmetric, so -1.0 becomes -32767 and -32768 is not
    // produced.
    const double scaled = std::clamp(static_cast<double>(p_sample), -1.0, 1.0) * 32767.0;
    return static_cast<std::int16_t>(std::lround(scaled));
}

} // namespace

std::vector<std::int16_t> Interleave(const std::vector<const Mono*>& p_channels) {
    if (p_channels.empty()) {
        throw std::invalid_argument("Interleave(): no channels");
    }
    const std::size_t frames = p_channels.front()->size();
    // The loop below indexes each channel up to the first one's length, so a shorter one would be
    // read past its end.
    for (const Mono* channel : p_channels) {
        if (channel->size() != frames) {
            throw std::invalid_argument("Interleave(): channels of different lengths");
        }
    }
    std::vector<std::int16_t> samples;
    samples.reserve(frames * p_channels.size());
    for (std::size_t i = 0; i < frames; ++i) {
        for (const Mono* channel : p_channels) {
            samples.push_back(ToPcm((*channel)[i]));
        }
    }
    return samples;
}

void WriteWav(const std::filesystem::path& p_path, const std::vector<const Mono*>& p_channels) {
    // Done before the file is opened, so a bad channel list throws without truncating an existing
    // file.
    const std::vector<std::int16_t> samples = Interleave(p_channels);
    const auto channels = static_cast<std::uint16_t>(p_channels.size());
    // Bytes per frame: 2 for mono, 4 for stereo.
    const auto blockAlign = static_cast<std::uint16_t>(channels * 2u);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2u);

    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 44 + dataBytes - 8.
    PutU32(bytes, 36u + dataBytes);
    bytes += "WAVE";
    bytes += "fmt ";
    PutU32(bytes, 16);
    PutU16(bytes, 1); // PCM
    PutU16(bytes, channels);
    PutU32(bytes, SAMPLE_RATE);
    PutU32(bytes, SAMPLE_RATE * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, 16);
    bytes += "data";
    PutU32(bytes, dataBytes);
    for (std::int16_t sample : samples) {
        PutU16(bytes, static_cast<std::uint16_t>(sample));
    }

    std::ofstream file(p_path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, since writing to an unopened stream sets its error state.
    if (!file) {
        throw std::runtime_error("WriteWav(): cannot write " + p_path.string());
    }
}

WavData ReadWav(const std::filesystem::path& p_path) {
    std::ifstream file(p_path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("ReadWav(): cannot open " + p_path.string());
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto fail = [&p_path](const std::string& p_what) {
        return std::runtime_error("ReadWav(): " + p_path.string() + ": " + p_what);
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        throw fail("not a RIFF/WAVE file");
    }
    WavData wav;
    bool haveFormat = false;
    std::size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail ends the walk.
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = GetU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Comparing with the bytes that remain avoids an overflow in body + size; the loop
        // condition keeps the subtraction from going below zero.
        if (size > bytes.size() - body) {
            throw fail("chunk '" + id + "' runs past the end");
        }
        if (id == "fmt ") {
            // The size test comes first so that the reads up to offset 15 stay inside the chunk.
            if (size < 16 || GetU16(bytes, body) != 1 || GetU16(bytes, body + 14) != 16) {
                throw fail("not 16-bit PCM");
            }
            wav.channels = GetU16(bytes, body + 2);
            wav.sampleRate = static_cast<int>(GetU32(bytes, body + 4));
            // Zero channels leaves the format unset, so the data chunk is then refused.
            haveFormat = wav.channels > 0;
        } else if (id == "data") {
            if (!haveFormat) {
                throw fail("data before format");
            }
            // An odd size loses its last byte: 7 bytes give 3 samples.
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<std::int16_t>(GetU16(bytes, body + 2 * i));
            }
            return wav;
        }
        // Chunks with other ids are skipped this way. A 5-byte chunk whose body starts at 20 puts
        // the next header at 26.
        at = body + size + (size & 1u); // chunks are padded to even sizes
    }
    throw fail("no data chunk");
}

} // namespace sounds

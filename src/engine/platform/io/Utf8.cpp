/*
 * Converts text between UTF-8, UTF-16 and ASCII on top of one strict decoder. DecodeOne reads a
 * character and moves the index on by at least one byte even over bad input, which is what lets
 * the loops in FromBytes, IsValid and ToUtf16 end. Append is the matching encoder. ToUtf16 decodes
 * through DecodeOneOrSurrogate, so that lone surrogates written by FromUtf16 survive the way back,
 * and ToAscii builds on ToUtf16.
 */
#include "platform/io/Utf8.h"

namespace engine {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one character at p_text[p_index]; advances p_index past it, or past the maximal
// ill-formed subpart (at least one byte) and returns U+FFFD.
char32_t DecodeOne(std::string_view p_text, std::size_t& p_index) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p_text[i]); };
    const unsigned char lead = byte(p_index);
    if (lead < 0x80) {
        ++p_index;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // Allowed range of the second byte, narrowed below for some leads; later bytes always use 0x80
    // to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only spell characters below 0x80 in an
    // overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) {
            // A second byte below 0xA0 would spell a value under 0x800, which fits in two bytes.
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) {
            // Below 0x90 the value would be under 0x10000, which fits in three bytes.
            low = 0x90;
        } else if (lead == 0xF4) {
            // Above 0x8F the value would pass 0x10FFFF, the last code point.
            high = 0x8F;
        }
    } else {
        ++p_index;
        return REPLACEMENT;
    }
    std::size_t i = p_index + 1;
    for (std::size_t k = 1; k < length; ++k, ++i) {
        if (i >= p_text.size()) {
            p_index = i;
            return REPLACEMENT;
        }
        const unsigned char c = byte(i);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (c < min || c > max) {
            // The offending byte is not consumed, as it may start a character: E2 41 gives U+FFFD
            // and then "A".
            p_index = i;
            return REPLACEMENT;
        }
        // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    p_index = i;
    return value;
}

// Does not reject surrogates: 0xD800 comes out as ED A0 80, the form FromUtf16 relies on and
// DecodeOneOrSurrogate reads.
void Append(std::string& p_out, char32_t p_code) {
    if (p_code < 0x80) {
        p_out += static_cast<char>(p_code);
    } else if (p_code < 0x800) {
        p_out += static_cast<char>(0xC0 | (p_code >> 6));
        p_out += static_cast<char>(0x80 | (p_code & 0x3F));
    } else if (p_code < 0x10000) {
        p_out += static_cast<char>(0xE0 | (p_code >> 12));
        p_out += static_cast<char>(0x80 | ((p_code >> 6) & 0x3F));
        p_out += static_cast<char>(0x80 | (p_code & 0x3F));
    } else {
        p_out += static_cast<char>(0xF0 | (p_code >> 18));
        p_out += static_cast<char>(0x80 | ((p_code >> 12) & 0x3F));
        p_out += static_cast<char>(0x80 | ((p_code >> 6) & 0x3F));
        p_out += static_cast<char>(0x80 | (p_code & 0x3F));
    }
}

// Like DecodeOne, but also accepts the generalised three-byte form of a surrogate, which
// FromUtf16 writes for unpaired surrogates.
char32_t DecodeOneOrSurrogate(std::string_view p_text, std::size_t& p_index) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p_text[i]); };
    // The length test comes first, so the two bytes after the lead exist when they are read.
    // Second bytes below 0xA0 are ordinary characters and go to DecodeOne.
    if (byte(p_index) == 0xED && p_index + 2 < p_text.size() && byte(p_index + 1) >= 0xA0 &&
        byte(p_index + 1) <= 0xBF && (byte(p_index + 2) & 0xC0) == 0x80) {
        const char32_t value = 0xD000 | ((byte(p_index + 1) & 0x3F) << 6) | (byte(p_index + 2) & 0x3F);
        p_index += 3;
        return value;
    }
    return DecodeOne(p_text, p_index);
}

} // namespace

std::string Utf8::FromBytes(std::span<const std::uint8_t> p_bytes) {
    const std::string_view text(reinterpret_cast<const char*>(p_bytes.data()), p_bytes.size());
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char32_t code = DecodeOne(text, i);
        // REPLACEMENT can also come from a properly encoded U+FFFD, the bytes EF BF BD, which is
        // copied like other well-formed text.
        if (code == REPLACEMENT && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            Append(out, REPLACEMENT);
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

bool Utf8::IsValid(std::string_view p_text) {
    std::size_t i = 0;
    while (i < p_text.size()) {
        const std::size_t start = i;
        // Without the comparison, a text that really contains U+FFFD would be reported as invalid.
        if (DecodeOne(p_text, i) == REPLACEMENT && p_text.substr(start, i - start) != "\xEF\xBF\xBD") {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> Utf8::ToAscii(std::string_view p_text) {
    std::vector<std::uint8_t> out;
    out.reserve(p_text.size());
    for (const char16_t unit : ToUtf16(p_text)) {
        out.push_back(unit < 0x80 ? static_cast<std::uint8_t>(unit) : static_cast<std::uint8_t>('?'));
    }
    return out;
}

std::string Utf8::FromAscii(std::span<const std::uint8_t> p_bytes) {
    std::string out;
    out.reserve(p_bytes.size());
    for (const std::uint8_t b : p_bytes) {
        out += b < 0x80 ? static_cast<char>(b) : '?';
    }
    return out;
}

std::u16string Utf8::ToUtf16(std::string_view p_text) {
    std::u16string out;
    // Enough for the whole result: no character gives more UTF-16 units than it has bytes.
    out.reserve(p_text.size());
    std::size_t i = 0;
    while (i < p_text.size()) {
        const char32_t code = DecodeOneOrSurrogate(p_text, i);
        if (code >= 0x10000) {
            // U+1F600 leaves v = 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            const char32_t v = code - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf8::FromUtf16(std::u16string_view p_text) {
    std::string out;
    out.reserve(p_text.size());
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        const char16_t unit = p_text[i];
        // The length is tested before the next unit is read, so a high surrogate at the end counts
        // as unpaired.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < p_text.size() && p_text[i + 1] >= 0xDC00 &&
            p_text[i + 1] <= 0xDFFF) {
            const char32_t code =
                0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{p_text[i + 1]} - 0xDC00);
            Append(out, code);
            // Skips the low surrogate, already used in code.
            ++i;
        } else {
            Append(out, unit);
        }
    }
    return out;
}

} // namespace engine

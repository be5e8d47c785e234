#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Conversions between UTF-8 text and the other encodings the game's formats use.
class Utf8 {
public:
    // Bytes read as UTF-8: every ill-formed sequence becomes one U+FFFD (maximal subpart rule),
    // so the result is always valid UTF-8.
    static std::string FromBytes(std::span<const std::uint8_t> p_bytes);
    static bool IsValid(std::string_view p_text);

    // ASCII: one byte per UTF-16 code unit, "?" for every unit above 0x7F (so a character
    // outside the Basic Multilingual Plane gives "??"). Ill-formed input counts as U+FFFD.
    static std::vector<std::uint8_t> ToAscii(std::string_view p_text);
    // Bytes read as ASCII: bytes above 0x7F become "?".
    static std::string FromAscii(std::span<const std::uint8_t> p_bytes);

    // UTF-16 code units. Ill-formed UTF-8 counts as U+FFFD.
    static std::u16string ToUtf16(std::string_view p_text);
    // Paired surrogates become one character; an unpaired surrogate is written in the
    // generalised three-byte form, so that ToUtf16(FromUtf16(s)) == s for every s.
    static std::string FromUtf16(std::u16string_view p_text);
};

} // namespace engine

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Utf8.h"

namespace {

using engine::Utf8;

std::vector<std::uint8_t> Bytes(const std::string& p_text) {
    return {p_text.begin(), p_text.end()};
}

TEST(Utf8, IllFormedBytesBecomeOneReplacementPerMaximalSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},           // valid two-byte
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // valid four-byte
        {"a\xFF"
         "b",
         "a" + R + "b"}, // invalid lead
        {"\xC3", R},     // truncated at the end
        {"\xE2\x82"
         "x",
         R + "x"},                           // truncated three-byte: one replacement
        {"\xC0\xAF", R + R},                 // overlong: each byte
        {"\xED\xA0\x80", R + R + R},         // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R}, // beyond U+10FFFF
        {R, R},                              // a real U+FFFD stays
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Utf8::FromBytes(Bytes(in)), out);
        EXPECT_TRUE(Utf8::IsValid(Utf8::FromBytes(Bytes(in))));
        EXPECT_EQ(Utf8::IsValid(in), in == out);
    }
}

TEST(Utf8, AsciiReplacesEveryUtf16UnitOutsideIt) {
    EXPECT_EQ(Utf8::ToAscii("Az09 ~"), Bytes("Az09 ~"));
    EXPECT_EQ(Utf8::ToAscii("caf\xC3\xA9"), Bytes("caf?"));
    EXPECT_EQ(Utf8::ToAscii("\xF0\x9F\x98\x80!"), Bytes("??"
                                                        "!")); // a surrogate pair is two units
    EXPECT_EQ(Utf8::FromAscii(Bytes("ok\x80\xFF")), "ok??");
}

TEST(Utf8, Utf16RoundTripsEvenUnpairedSurrogates) {
    EXPECT_EQ(Utf8::ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'a', 0xE9, 0xD83D, 0xDE00}));
    const std::u16string samples[] = {
        u"plain",
        std::u16string{0xD83D, 0xDE00},
        std::u16string{u'x', 0xD800, u'y'},            // lone high
        std::u16string{0xDC00},                        // lone low
        std::u16string{0xDBFF, 0xDBFF, 0xDFFF},        // high, then a pair
        std::u16string{u'\0', 0xFFFF, 0x07FF, 0x0080}, // edges of the encodings
    };
    for (const auto& s : samples) {
        EXPECT_EQ(Utf8::ToUtf16(Utf8::FromUtf16(s)), s);
    }
}

} // namespace

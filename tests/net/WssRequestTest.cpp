/*
 * Checks the exact text of request envelopes: member order, JSON escaping, ids, local time and
 * signature, and the mapping between end points, names and numbers. The fixture fixes the secret,
 * the clock, the zone offset and the id counter, because each of them changes the signed text.
 * Building a request takes an id, writes the members and signs the result, so a single changed
 * byte shows up in the signature. These values are static state, which TearDown puts back for the
 * tests that follow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "net/E_WssEndPoint.h"
#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "net/WssRequest.h"
#include "platform/io/Settings.h"
#include "platform/io/WallClock.h"

using namespace Tessory::Networking;
using namespace std::chrono;

namespace {

// A made-up secret of the right shape; the expected signatures below were computed apart
// from this code, with Python's hashlib over the same bytes.
constexpr const char* TEST_SECRET = "Tq7#xW2!mP9@vL4$nB6&kR8*";

class WssRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before a request is built, as signing without a secret throws.
        engine::Settings::Override(Encrypt::SECRET_SETTING, TEST_SECRET);
        RequestAutoId::Reset();
        // 2024-03-05 05:08:09 UTC, shown as 07:08:09 two hours east.
        engine::WallClock::SetManual(sys_days{year{2024} / 3 / 5} + hours{5} + minutes{8} + seconds{9});
        engine::WallClock::SetLocalOffset(hours{2});
    }
    void TearDown() override {
        engine::WallClock::UseReal();
        engine::Settings::Reset();
        RequestAutoId::Reset();
    }
};

// Replaces the closing brace with the signature member: {"a":1} becomes
// {"a":1,"request_signature":"s"}. The input must end in that brace; an empty string would make
// size() - 1 wrap around.
std::string Signed(const std::string& p_unsigned, const std::string& p_signature) {
    return p_unsigned.substr(0, p_unsigned.size() - 1) + ",\"request_signature\":\"" + p_signature + "\"}";
}

// AppendJsonString adds to the end of its target and writes the surrounding quotes itself, so the
// result is a complete JSON string.
std::string Escaped(std::string_view p_text) {
    std::string out;
    WssRequest::AppendJsonString(out, p_text);
    return out;
}

} // namespace

TEST_F(WssRequestTest, EnvelopesAreByteExactWithIndependentSignatures) {
    {
        const WssRequest request(E_WssEndPoint::user_reload);
        EXPECT_EQ(request.requestMessage,
                  Signed(R"({"request":"user_reload","request_id":"1","request_time":"2024-03-05 07:08:09"})",
                         "c466973b5ac095c9b8cb80688845834b44c45af8"));
        EXPECT_EQ(request.requestId, 1);
        EXPECT_EQ(request.requestEndPoint, E_WssEndPoint::user_reload);
        EXPECT_FALSE(request.isProcessed);
    }
    {
        // Across midnight and the new year through the zone offset.
        engine::WallClock::SetManual(sys_days{year{2023} / 12 / 31} + hours{23} + minutes{30});
        engine::WallClock::SetLocalOffset(hours{1});
        // The caller's keys stand between request and request_id in the order given. Numbers stay
        // bare, as in 42, while request_id is written as a string.
        const WssRequest request(E_WssEndPoint::user_auth,
                                 {{"user_id", 42}, {"access_token", "0f1e2d3c"}, {"app_version", "0.1.0"}});
        EXPECT_EQ(
            request.requestMessage,
            Signed(R"({"request":"user_auth","user_id":42,"access_token":"0f1e2d3c","app_version":"0.1.0",)"
                   R"("request_id":"-1","request_time":"2024-01-01 00:30:00"})",
                   "d17977939a3ce2cbc3e47cccf97ecbc65c17346e"));
        EXPECT_EQ(request.requestId, -1);
    }
    {
        engine::WallClock::SetManual(sys_days{year{2024} / 3 / 5} + hours{5} + minutes{8} + seconds{9});
        engine::WallClock::SetLocalOffset(hours{2});
        RequestAutoId::Reset(2);
        const WssRequest request(E_WssEndPoint::user_register,
                                 {{"platform", "Linux \"6.1\" \\ x/y"},
                                  {"device_id", "\b\f\n\r\t\x01\x1f\x7f"},
                                  {"language", "é€😀\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA7"},
                                  {"app_version", "0.1.0"}});
        // The digest starts with a byte below 16: its leading "0" must stay.
        EXPECT_EQ(request.requestMessage,
                  Signed(R"({"request":"user_register","platform":"Linux \"6.1\" \\ x/y",)"
                         R"("device_id":"\b\f\n\r\t\u0001\u001f)"
                         "\x7f"
                         R"(","language":"é€😀\u0085\u2028\u2029)"
                         "\xE2\x80\xA7"
                         R"(","app_version":"0.1.0","request_id":"2","request_time":"2024-03-05 07:08:09"})",
                         "0617b5664c2957f6464ae50748cc388fb652f23a"));
    }
}

TEST(JsonStringWriter, EscapesExactlyTheListedCharacters) {
    // JSON itself doesn't require escapes for U+0085, U+2028 and U+2029, but this writer makes
    // them, and the characters just beside them must pass unchanged. The zero byte needs an
    // explicit length, since a string_view built from a plain literal stops there. In the
    // ill-formed rows, the cut-off sequence E2 80 counts as one part and gives one U+FFFD, while
    // in ED A0 80 no byte can continue the one before it, which gives three.
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        {"", R"("")"},
        {"plain text 123", R"("plain text 123")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"/", R"("/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string_view("\0", 1), R"("\u0000")"},
        {"\x01\x0b\x1f", R"("\u0001\u000b\u001f")"},
        {"\x7f", "\"\x7f\""},
        {"\xC2\x85", R"("\u0085")"},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
        {"\xC2\x84\xC2\x86\xE2\x80\xA7\xE2\x80\xAA", "\"\xC2\x84\xC2\x86\xE2\x80\xA7\xE2\x80\xAA\""},
        {"é€😀\xC2\xA0", "\"é€😀\xC2\xA0\""},
        // Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed part.
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xE2\x80", "\"\xEF\xBF\xBD\""},
        {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF0\x9F\x98", "\"\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        // On failure the input is printed as ASCII, with ill-formed bytes replaced; the library's
        // default is to throw on them.
        EXPECT_EQ(Escaped(c.input), c.expected)
            << "input: "
            << nlohmann::json(std::string(c.input))
                   .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    }
}

TEST(JsonStringWriter, WellFormedTextRoundTripsThroughAJsonParser) {
    std::string every;
    // Covers every ASCII character, including zero, which std::string holds and compares like any
    // other.
    for (int c = 0; c < 0x80; ++c) {
        every += static_cast<char>(c);
    }
    // Adds the three escaped non-ASCII characters, the highest code point U+10FFFF, and U+FEFF,
    // which must survive as ordinary text.
    every += "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\xF4\x8F\xBF\xBF\xEF\xBB\xBF";
    const std::string json = Escaped(every);
    EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), every);
}

TEST_F(WssRequestTest, IdsRiseByOneAndUserAuthUsesNone) {
    EXPECT_EQ(WssRequest(E_WssEndPoint::user_reload).requestId, 1);
    const WssRequest auth(E_WssEndPoint::user_auth);
    EXPECT_EQ(auth.requestId, -1);
    EXPECT_NE(auth.requestMessage.find(R"("request_id":"-1")"), std::string::npos);
    // Gets 2, not 3: the user_auth request in between left the counter alone.
    const WssRequest next(E_WssEndPoint::user_register);
    EXPECT_EQ(next.requestId, 2);
    EXPECT_NE(next.requestMessage.find(R"("request_id":"2")"), std::string::npos);
}

TEST_F(WssRequestTest, ResetRules) {
    const struct {
        std::optional<int> resetTo;
        // A reset to 0 acts like one without an argument and starts at 1, while a negative start
        // is kept: -3 is followed by -2.
        int next;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {8, 8}, {42, 42}, {-3, -3}};
    for (const auto& c : cases) {
        // Moves the counter on first, so that a reset that did nothing would show. In the first
        // case the next id would then be 3 instead of 1.
        RequestAutoId::Id();
        RequestAutoId::Id();
        if (c.resetTo) {
            RequestAutoId::Reset(*c.resetTo);
        } else {
            RequestAutoId::Reset();
        }
        EXPECT_EQ(RequestAutoId::Id(), c.next);
        EXPECT_EQ(RequestAutoId::Id(), c.next + 1);
    }
    // The largest int is still handed out; after it the counter goes back to 1 instead of
    // overflowing.
    RequestAutoId::Reset(std::numeric_limits<int>::max());
    EXPECT_EQ(RequestAutoId::Id(), std::numeric_limits<int>::max());
    EXPECT_EQ(RequestAutoId::Id(), 1);
}

TEST_F(WssRequestTest, EnvelopeWithoutKeysHasExactlyFourInOrder) {
    const WssRequest request(E_WssEndPoint::user_reload);
    // With position 0, rfind can match at the start only, so this is a prefix check.
    EXPECT_EQ(request.requestMessage.rfind(R"({"request":"user_reload","request_id":")", 0), 0u);
    // ordered_json keeps the members in document order; the plain json type would sort them and
    // hide a wrong order.
    const auto parsed = nlohmann::ordered_json::parse(request.requestMessage);
    std::vector<std::string> keys;
    for (const auto& item : parsed.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"request", "request_id", "request_time", "request_signature"}));
}

TEST_F(WssRequestTest, SignatureCoversTheMessageWithoutItsLastMember) {
    // The time may be anything here, because the expected signature is worked out from the message
    // itself.
    engine::WallClock::UseReal();
    const WssRequest request(E_WssEndPoint::user_register, {{"platform", "Ünïcode\xE2\x80\xA8"}, {"n", -7}});
    const std::string& message = request.requestMessage;
    const std::size_t member = message.rfind(",\"request_signature\":\"");
    ASSERT_NE(member, std::string::npos);
    // The marker found above is 22 characters long and a SHA-1 digest has 40 hex digits, so the
    // value ends at member + 62, where only the closing quote and brace remain.
    const std::string signature = message.substr(member + 22, 40);
    EXPECT_EQ(message.substr(member + 62), "\"}");
    EXPECT_EQ(signature.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The signed text is the envelope with its brace put back, followed by the secret. Sha1Hex
    // hashes just what it is given, whereas GetSHA1 appends the secret itself, so both calls must
    // agree.
    EXPECT_EQ(Encrypt::Sha1Hex(message.substr(0, member) + "}" + TEST_SECRET), signature);
    EXPECT_EQ(Encrypt::GetSHA1(message.substr(0, member) + "}"), signature);
    EXPECT_NE(message.find(R"("n":-7)"), std::string::npos);
}

TEST_F(WssRequestTest, Sha1Vectors) {
    EXPECT_EQ(Encrypt::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These two values hold for TEST_SECRET only, as GetSHA1 mixes it in.
    EXPECT_EQ(Encrypt::GetSHA1(""), "6274e0da232375a931b62fb5c24199a668f9e7e0");
    EXPECT_EQ(Encrypt::GetSHA1("probe-8"), "03af8d1b2966f4b3f1b6cd9510af8077de1dcada");
}

// The four names the envelope writes itself are refused as caller keys, and so is a key given
// twice. The check comes before an id is taken: after five refusals the next request still gets 1.
TEST_F(WssRequestTest, DuplicateKeysAreRefusedWithoutUsingAnId) {
    for (const char* key : {"request", "request_id", "request_time", "request_signature"}) {
        EXPECT_THROW(WssRequest(E_WssEndPoint::user_reload, {{key, "x"}}), std::invalid_argument) << key;
    }
    EXPECT_THROW(WssRequest(E_WssEndPoint::user_register, {{"a", 1}, {"a", 2}}), std::invalid_argument);
    EXPECT_EQ(WssRequest(E_WssEndPoint::user_reload).requestId, 1);
}

TEST_F(WssRequestTest, MissingSecretIsAnErrorNotAnUnsignedRequest) {
    // Removes the secret set in SetUp. The error from signing then leaves the constructor, so no
    // request object comes into being.
    engine::Settings::Reset();
    EXPECT_THROW(Encrypt::GetSHA1("text"), std::runtime_error);
    EXPECT_THROW(WssRequest{E_WssEndPoint::user_reload}, std::runtime_error);
}

TEST(E_WssEndPointNames, RoundTripEveryMemberAndRefuseOthers) {
    const auto& all = AllWssEndPoints();
    EXPECT_EQ(static_cast<int>(all.front()), 0);
    // Position and value agree at 0 and at 21; after that the values jump to 998 and 999.
    EXPECT_EQ(static_cast<int>(all[21]), 21);
    EXPECT_EQ(static_cast<int>(all[22]), 998);
    EXPECT_EQ(static_cast<int>(all.back()), 999);
    for (const auto endPoint : all) {
        const auto name = ToString(endPoint);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(ParseWssEndPoint(name), endPoint) << name;
        EXPECT_EQ(WssEndPointFromValue(static_cast<int>(endPoint)), endPoint);
    }
    EXPECT_EQ(ToString(E_WssEndPoint::friend_reward_claim), "friend_reward_claim");
    EXPECT_EQ(ToString(E_WssEndPoint::already_processed), "already_processed");
    // Names match exactly: other capitals, a trailing space or a number in text form find nothing.
    for (const char* other : {"", "User_Auth", "user_auth ", "22", "unknown"}) {
        EXPECT_FALSE(ParseWssEndPoint(other).has_value()) << other;
    }
    // 22 is a valid position in the list but not a value of any member.
    EXPECT_FALSE(WssEndPointFromValue(22).has_value());
    EXPECT_FALSE(WssEndPointFromValue(-1).has_value());
    // 50 lies in the gap between the values. The fixture's secret isn't set in this test, so the
    // end point has to be rejected before signing could raise its own runtime_error.
    EXPECT_THROW(WssRequest{static_cast<E_WssEndPoint>(50)}, std::invalid_argument);
}

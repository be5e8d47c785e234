/*
 * Turns an endpoint and the caller's members into one finished JSON message. The constructor
 * validates its input, takes an id, gathers the members in order, writes them out, hashes that
 * text and writes them again with the hash as the last member. WriteJson walks the member list and
 * hands each key and string to AppendJsonString, which handles ASCII itself and asks
 * SequenceLength about other bytes. Since the hash covers the written bytes, member order, spacing
 * and escaping all count towards it.
 */
#include "net/WssRequest.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "platform/io/DateTimeText.h"
#include "platform/io/WallClock.h"

namespace Tessory::Networking {
namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

void AppendUnicodeEscape(std::string& p_out, unsigned p_codePoint) {
    static constexpr char HEX[] = "0123456789abcdef";
    p_out += "\\u";
    p_out += HEX[(p_codePoint >> 12) & 0xf];
    p_out += HEX[(p_codePoint >> 8) & 0xf];
    p_out += HEX[(p_codePoint >> 4) & 0xf];
    p_out += HEX[p_codePoint & 0xf];
}

bool IsContinuation(unsigned char p_byte, unsigned char p_low = 0x80, unsigned char p_high = 0xBF) {
    return p_byte >= p_low && p_byte <= p_high;
}

// Length of the well-formed UTF-8 sequence at p_text[p_at], or 0 with p_skip set to the bytes
// of the ill-formed part to replace (at least one).
std::size_t SequenceLength(std::string_view p_text, std::size_t p_at, std::size_t& p_skip) {
    const auto lead = static_cast<unsigned char>(p_text[p_at]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second byte rules out overlong forms. E0 80 80 stops at the second byte,
        // because 80 is below A0, and becomes three replacement characters: one for E0 and one for
        // each stray 80.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        // Reached by a stray continuation byte, by C0 and C1, which could only start overlong
        // forms, and by F5 and above.
        p_skip = 1;
        return 0;
    }
    std::size_t have = 1;
    while (have < length && p_at + have < p_text.size()) {
        const auto byte = static_cast<unsigned char>(p_text[p_at + have]);
        const bool ok = have == 1 ? IsContinuation(byte, low, high) : IsContinuation(byte);
        if (!ok) {
            break;
        }
        ++have;
    }
    if (have == length) {
        return length;
    }
    // Skips the lead and the continuation bytes that did fit, but not the byte that broke the
    // sequence. In E2 80 41 have stops at 2, so one replacement stands for E2 80 and 41 is then
    // read as a plain A.
    p_skip = have;
    return 0;
}

std::string LocalTimeText() {
    // LocalNow already carries the zone offset, so its calendar fields are the local ones.
    return engine::DateTimeText::FormatSortable(engine::WallClock::LocalNow());
}

} // namespace

WssRequest::WssRequest(E_WssEndPoint p_endPoint, const RequestContent& p_extraContent)
    : requestEndPoint(p_endPoint) {
    const std::string_view name = ToString(p_endPoint);
    if (name.empty()) {
        throw std::invalid_argument(
            "WssRequest::WssRequest(): " + std::to_string(static_cast<int>(p_endPoint)) + " is no endpoint");
    }
    // Checked before an id is taken, so a refused request does not use one up.
    static constexpr std::string_view OWN_KEYS[] = {"request", "request_id", "request_time",
                                                    "request_signature"};
    // Compares each key with the envelope's own and with the extra keys before it, so a repeated
    // pair is found when its second key is reached.
    for (std::size_t i = 0; i < p_extraContent.size(); ++i) {
        const std::string& key = p_extraContent[i].first;
        bool duplicate = false;
        for (const auto own : OWN_KEYS) {
            duplicate = duplicate || key == own;
        }
        for (std::size_t j = 0; j < i; ++j) {
            duplicate = duplicate || key == p_extraContent[j].first;
        }
        if (duplicate) {
            throw std::invalid_argument("WssRequest::WssRequest(): duplicate key \"" + key + "\"");
        }
    }
    requestId = p_endPoint == E_WssEndPoint::user_auth ? -1 : RequestAutoId::Id();

    _requestContent.reserve(p_extraContent.size() + 4);
    Add("request", std::string(name));
    for (const auto& [key, value] : p_extraContent) {
        Add(key, value);
    }
    Add("request_id", std::to_string(requestId));
    Add("request_time", LocalTimeText());

    // Written before request_signature is added, so the hash covers the other members only. To
    // reproduce it, the same text has to be rebuilt without that member, in the same order and
    // with the same escapes.
    const std::string unsignedText = WriteJson(_requestContent);
    requestMessage = unsignedText;
    Add("request_signature", Encrypt::GetSHA1(unsignedText));
    requestMessage = WriteJson(_requestContent);
}

void WssRequest::Add(std::string p_key, RequestValue p_value) {
    _requestContent.emplace_back(std::move(p_key), std::move(p_value));
}

std::string WssRequest::WriteJson(const RequestContent& p_content) {
    std::string out;
    out.reserve(256);
    out += '{';
    bool first = true;
    for (const auto& [key, value] : p_content) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendJsonString(out, key);
        out += ':';
        if (const auto* text = std::get_if<std::string>(&value)) {
            AppendJsonString(out, *text);
        } else {
            out += std::to_string(std::get<int>(value));
        }
    }
    out += '}';
    return out;
}

void WssRequest::AppendJsonString(std::string& p_out, std::string_view p_text) {
    p_out += '"';
    std::size_t at = 0;
    while (at < p_text.size()) {
        const auto byte = static_cast<unsigned char>(p_text[at]);
        if (byte < 0x80) {
            switch (byte) {
            case '"':
                p_out += "\\\"";
                break;
            case '\\':
                p_out += "\\\\";
                break;
            case '\b':
                p_out += "\\b";
                break;
            case '\f':
                p_out += "\\f";
                break;
            case '\n':
                p_out += "\\n";
                break;
            case '\r':
                p_out += "\\r";
                break;
            case '\t':
                p_out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    AppendUnicodeEscape(p_out, byte);
                } else {
                    p_out += static_cast<char>(byte);
                }
            }
            ++at;
            continue;
        }
        std::size_t skip = 0;
        const std::size_t length = SequenceLength(p_text, at, skip);
        if (length == 0) {
            p_out += REPLACEMENT_CHARACTER;
            // skip is at least 1 whenever length is 0, so the loop moves on.
            at += skip;
            continue;
        }
        const std::string_view sequence = p_text.substr(at, length);
        // Compared as UTF-8 bytes: C2 85 is U+0085 and E2 80 A8 is U+2028. Other well-formed
        // multi-byte sequences are copied whole.
        if (sequence == "\xC2\x85") {
            AppendUnicodeEscape(p_out, 0x0085);
        } else if (sequence == "\xE2\x80\xA8") {
            AppendUnicodeEscape(p_out, 0x2028);
        } else if (sequence == "\xE2\x80\xA9") {
            AppendUnicodeEscape(p_out, 0x2029);
        } else {
            p_out += sequence;
        }
        at += length;
    }
    p_out += '"';
}

} // namespace Tessory::Networking

#include "net/SecretRedactor.h"

#include <cctype>

namespace Tessory::Networking {
namespace {

bool IsSpace(char p_char) {
    return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r';
}

int HexValue(char p_char) {
    if (p_char >= '0' && p_char <= '9') {
        return p_char - '0';
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return p_char - 'a' + 10;
    }
    if (p_char >= 'A' && p_char <= 'F') {
        return p_char - 'A' + 10;
    }
    return -1;
}

// Index just past the JSON string that opens at p_at (a quotation mark), or the end of the
// text when it is never closed. p_decoded receives its content, escapes resolved as far as a
// key comparison needs (non-ASCII escapes become '?').
std::size_t SkipString(std::string_view p_text, std::size_t p_at, std::string* p_decoded) {
    std::size_t i = p_at + 1;
    while (i < p_text.size()) {
        const char c = p_text[i];
        if (c == '"') {
            return i + 1;
        }
        if (c != '\\') {
            if (p_decoded != nullptr) {
                *p_decoded += c;
            }
            ++i;
            continue;
        }
        if (i + 1 >= p_text.size()) {
            return p_text.size();
        }
        const char escaped = p_text[i + 1];
        i += 2;
        if (p_decoded == nullptr) {
            continue;
        }
        if (escaped == 'u') {
            int code = 0;
            std::size_t digits = 0;
            while (digits < 4 && i < p_text.size() && HexValue(p_text[i]) >= 0) {
                code = code * 16 + HexValue(p_text[i]);
                ++i;
                ++digits;
            }
            *p_decoded += code < 0x80 ? static_cast<char>(code) : '?';
        } else {
            *p_decoded += escaped;
        }
    }
    return p_text.size();
}

// Index just past the value that starts at p_at (no leading space).
std::size_t SkipValue(std::string_view p_text, std::size_t p_at) {
    if (p_at >= p_text.size()) {
        return p_at;
    }
    const char first = p_text[p_at];
    if (first == '"') {
        return SkipString(p_text, p_at, nullptr);
    }
    if (first == '{' || first == '[') {
        std::size_t depth = 0;
        std::size_t i = p_at;
        while (i < p_text.size()) {
            const char c = p_text[i];
            if (c == '"') {
                i = SkipString(p_text, i, nullptr);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    return i + 1;
                }
            }
            ++i;
        }
        return p_text.size();
    }
    std::size_t i = p_at;
    while (i < p_text.size() && p_text[i] != ',' && p_text[i] != '}' && p_text[i] != ']' &&
           !IsSpace(p_text[i])) {
        ++i;
    }
    return i;
}

} // namespace

bool SecretRedactor::IsSecretKey(std::string_view p_key) {
    std::string key;
    key.reserve(p_key.size());
    for (const char c : p_key) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The device identifier is the fallback password of encrypted saves.
    return key.find("token") != std::string::npos || key.find("secret") != std::string::npos ||
           key.find("password") != std::string::npos || key == "device_id" || key == "deviceid";
}

std::string SecretRedactor::Redact(std::string_view p_text) {
    std::string out;
    out.reserve(p_text.size());
    std::size_t i = 0;
    while (i < p_text.size()) {
        if (p_text[i] != '"') {
            out += p_text[i++];
            continue;
        }
        std::string name;
        const std::size_t end = SkipString(p_text, i, &name);
        out.append(p_text.substr(i, end - i));
        i = end;
        std::size_t colon = i;
        while (colon < p_text.size() && IsSpace(p_text[colon])) {
            ++colon;
        }
        if (colon >= p_text.size() || p_text[colon] != ':' || !IsSecretKey(name)) {
            continue;
        }
        std::size_t value = colon + 1;
        while (value < p_text.size() && IsSpace(p_text[value])) {
            ++value;
        }
        out.append(p_text.substr(i, value - i));
        if (value >= p_text.size()) {
            // The text ends before the value: nothing left to hide.
            i = value;
            continue;
        }
        const bool quoted = p_text[value] == '"';
        // Appended piece by piece: gcc 12 warns (-Wrestrict) on the concatenated temporary.
        if (quoted) {
            out += '"';
        }
        out += MASK;
        if (quoted) {
            out += '"';
        }
        i = SkipValue(p_text, value);
    }
    return out;
}

} // namespace Tessory::Networking

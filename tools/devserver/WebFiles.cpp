#include "WebFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace devserver {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MAX_PATH_BYTES = 1024;

std::string Lower(std::string_view p_text) {
    std::string lower(p_text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view p_text) {
    while (!p_text.empty() && (p_text.front() == ' ' || p_text.front() == '\t')) {
        p_text.remove_prefix(1);
    }
    while (!p_text.empty() && (p_text.back() == ' ' || p_text.back() == '\t')) {
        p_text.remove_suffix(1);
    }
    return p_text;
}

bool IsHex(char p_char) {
    return std::isxdigit(static_cast<unsigned char>(p_char)) != 0;
}

int HexValue(char p_char) {
    if (p_char >= '0' && p_char <= '9') {
        return p_char - '0';
    }
    return std::tolower(static_cast<unsigned char>(p_char)) - 'a' + 10;
}

// A host name, an IPv4 address or a bracketed IPv6 address.
bool ValidHost(std::string_view p_host) {
    if (p_host.empty()) {
        return false;
    }
    if (p_host.front() == '[') {
        return p_host.size() > 2 && p_host.back() == ']' &&
               std::all_of(p_host.begin() + 1, p_host.end() - 1,
                           [](char c) { return IsHex(c) || c == ':' || c == '.'; });
    }
    return std::all_of(p_host.begin(), p_host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// The path of a request target, percent-decoded, split into its segments; nothing when any
// segment is unsafe. The last segment is empty when the path ends in "/".
std::optional<std::vector<std::string>> Segments(std::string_view p_target) {
    const auto end = p_target.find_first_of("?#");
    std::string_view path = p_target.substr(0, end);
    if (path.empty() || path.front() != '/' || path.size() > MAX_PATH_BYTES) {
        return std::nullopt;
    }
    std::vector<std::string> segments;
    std::string segment;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const bool last = i == path.size();
            // Empty in the middle ("//"), dot segments and dotfiles are never served.
            if ((segment.empty() && !last) || (!segment.empty() && segment.front() == '.')) {
                return std::nullopt;
            }
            segments.push_back(std::move(segment));
            segment.clear();
            continue;
        }
        char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size() || !IsHex(path[i + 1]) || !IsHex(path[i + 2])) {
                return std::nullopt;
            }
            c = static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
            i += 2;
            // An encoded "/" would make one segment look like two.
            if (c == '/') {
                return std::nullopt;
            }
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            return std::nullopt;
        }
        segment += c;
    }
    return segments;
}

// p_path resolved, inside p_root (canonical), with no dotfile on the way; nothing otherwise.
std::optional<fs::path> Inside(const fs::path& p_root, const fs::path& p_path) {
    std::error_code ec;
    const fs::path real = fs::canonical(p_path, ec);
    if (ec) {
        return std::nullopt;
    }
    const fs::path relative = real.lexically_relative(p_root);
    if (relative.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name.front() == '.') {
            return std::nullopt; // "..": outside; ".x": a dotfile behind a link
        }
    }
    if (!fs::is_regular_file(real, ec) || ec) {
        return std::nullopt;
    }
    return real;
}

std::string Hex(std::uint64_t p_value) {
    std::array<char, 17> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + 16, p_value, 16);
    return std::string(text.data(), end);
}

[[noreturn]] void NoOrigin(std::string_view p_text) {
    throw std::invalid_argument("\"" + ForLog(p_text) +
                                "\" is no origin: scheme://host[:port], e.g. https://game.example.org");
}

} // namespace

std::string NormalizeOrigin(std::string_view p_text) {
    const std::string text = Lower(Trim(p_text));
    std::string_view rest = text;
    std::string scheme;
    for (const char* candidate : {"https://", "http://"}) {
        if (rest.rfind(candidate, 0) == 0) {
            scheme = candidate;
            rest.remove_prefix(scheme.size());
            break;
        }
    }
    if (scheme.empty()) {
        NoOrigin(p_text);
    }
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    std::string_view host = rest;
    std::string_view port;
    const auto bracket = rest.rfind(']');
    const auto colon = rest.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (!ValidHost(host)) {
        NoOrigin(p_text);
    }
    std::string normal = scheme + std::string(host);
    if (!port.empty() || colon != std::string_view::npos) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || ec != std::errc{} || end != port.data() + port.size() || value == 0 ||
            value > 65535) {
            NoOrigin(p_text);
        }
        const bool defaultPort =
            (scheme == "https://" && value == 443) || (scheme == "http://" && value == 80);
        if (!defaultPort) {
            normal += ':';
            normal += std::to_string(value);
        }
    }
    return normal;
}

std::vector<std::string> ParseOrigins(std::string_view p_text) {
    std::vector<std::string> origins;
    std::size_t start = 0;
    while (start < p_text.size()) {
        const auto end = p_text.find_first_of(" ,\t\n", start);
        const auto item =
            p_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!item.empty()) {
            origins.push_back(NormalizeOrigin(item));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return origins;
}

bool OriginAllowed(std::string_view p_origin, std::string_view p_host,
                   const std::vector<std::string>& p_allowed, bool p_servesPage) {
    std::string origin;
    try {
        origin = NormalizeOrigin(p_origin);
    } catch (const std::invalid_argument&) {
        return false; // "null" (a file or a sandboxed frame), or nonsense
    }
    if (std::find(p_allowed.begin(), p_allowed.end(), origin) != p_allowed.end()) {
        return true;
    }
    if (!p_servesPage || p_host.empty()) {
        return false;
    }
    try {
        return origin == NormalizeOrigin("https://" + std::string(p_host));
    } catch (const std::invalid_argument&) {
        return false;
    }
}

std::string ForLog(std::string_view p_text) {
    std::string text;
    for (const char c : p_text.substr(0, 120)) {
        text += (c >= 0x20 && c < 0x7f && c != '"') ? c : '?';
    }
    if (p_text.size() > 120) {
        text += "...";
    }
    return text;
}

std::string ContentTypeFor(const fs::path& p_name) {
    static constexpr std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
    };
    const std::string extension = Lower(p_name.extension().string());
    for (const auto& [known, type] : TYPES) {
        if (extension == known) {
            return type;
        }
    }
    return {};
}

bool AcceptsGzip(std::string_view p_acceptEncoding) {
    std::optional<bool> gzip;
    std::optional<bool> any;
    std::size_t start = 0;
    while (start <= p_acceptEncoding.size()) {
        const auto end = p_acceptEncoding.find(',', start);
        std::string_view item =
            p_acceptEncoding.substr(start, end == std::string_view::npos ? end : end - start);
        std::string_view parameters;
        if (const auto semicolon = item.find(';'); semicolon != std::string_view::npos) {
            parameters = item.substr(semicolon + 1);
            item = item.substr(0, semicolon);
        }
        const std::string coding = Lower(Trim(item));
        // "q=0", "q=0.0", "q=0.000": refused; any other weight accepts.
        bool accepted = true;
        const std::string weight = Lower(Trim(parameters));
        if (weight.rfind("q=", 0) == 0) {
            const std::string value = weight.substr(2);
            accepted = value.find_first_not_of("0.") != std::string::npos;
        }
        if (coding == "gzip" || coding == "x-gzip") {
            gzip = accepted;
        } else if (coding == "*") {
            any = accepted;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return gzip.value_or(any.value_or(false));
}

std::string CacheControlFor(const fs::path& p_name) {
    // Parts of the name between dots and dashes, the extension left out.
    const std::string stem = p_name.stem().string();
    std::size_t start = 0;
    while (start <= stem.size()) {
        const auto end = stem.find_first_of(".-", start);
        const std::string_view part =
            std::string_view(stem).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.size() >= 8 && std::all_of(part.begin(), part.end(), IsHex) &&
            std::any_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return "public, max-age=31536000, immutable";
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return "no-cache";
}

std::optional<WebFile> FindWebFile(const fs::path& p_root, std::string_view p_target,
                                   std::string_view p_acceptEncoding) {
    const auto segments = Segments(p_target);
    if (!segments) {
        return std::nullopt;
    }
    fs::path requested = p_root;
    for (const auto& segment : *segments) {
        requested /= segment.empty() ? std::string("index.html") : segment;
    }
    const std::string type = ContentTypeFor(requested);
    const auto file = type.empty() ? std::nullopt : Inside(p_root, requested);
    if (!file) {
        return std::nullopt;
    }
    std::error_code ec;
    const auto modified = fs::last_write_time(*file, ec);
    if (ec) {
        return std::nullopt;
    }
    WebFile found;
    found.path = *file;
    found.contentType = type;
    found.cacheControl = CacheControlFor(requested);
    fs::path gzipped = requested;
    gzipped += ".gz";
    // A sibling older than its file was left by an earlier build: not this file's bytes.
    fs::file_time_type sent = modified;
    if (const auto sibling = Inside(p_root, gzipped)) {
        const auto gzipModified = fs::last_write_time(*sibling, ec);
        if (!ec && gzipModified >= modified) {
            found.varies = true;
            if (AcceptsGzip(p_acceptEncoding)) {
                found.path = *sibling;
                found.gzip = true;
                sent = gzipModified;
            }
        }
    }
    found.size = fs::file_size(found.path, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sent.time_since_epoch()).count();
    // Built piece by piece: GCC 12 warns (-Wrestrict) about "text" + std::string&& here.
    found.etag = '"';
    found.etag += Hex(found.size);
    found.etag += '-';
    found.etag += Hex(static_cast<std::uint64_t>(nanoseconds));
    found.etag += found.gzip ? "-gz\"" : "\"";
    return found;
}

} // namespace devserver

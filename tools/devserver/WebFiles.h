#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the game server needs to serve the browser build itself and to take connections from
// browsers: the Origin check of a WebSocket upgrade and the safe look-up of static files.
namespace devserver {

// "scheme://host[:port]" in the form browsers send: lower case, no default port, no path.
// Throws std::invalid_argument naming the text when it is no http or https origin.
std::string NormalizeOrigin(std::string_view p_text);
// Origins separated by spaces or commas, each normalised; throws as NormalizeOrigin.
std::vector<std::string> ParseOrigins(std::string_view p_text);

// Whether a WebSocket upgrade carrying p_origin may proceed: on p_allowed, or, when the server
// serves the page itself, the server's own origin as the browser reached it (https:// and the
// Host header; the browser checked the certificate for that host before sending anything).
// A request without Origin is not a browser's and is not asked about here.
bool OriginAllowed(std::string_view p_origin, std::string_view p_host,
                   const std::vector<std::string>& p_allowed, bool p_servesPage);

// The text of a client-sent value fit for one log line: printable ASCII, at most 120 characters.
std::string ForLog(std::string_view p_text);

struct WebFile {
    std::filesystem::path path; // what to send: the file, or its .gz sibling
    std::uint64_t size = 0;
    std::string contentType;
    std::string cacheControl;
    std::string etag;
    bool gzip = false;   // path is the .gz sibling: send with Content-Encoding: gzip
    bool varies = false; // a .gz sibling exists, so the answer depends on Accept-Encoding
};

// The file under p_root (canonical) that the request target names, or nothing: a path that
// is not plainly inside the root (a dot segment or dotfile, an escaped or control character,
// a backslash, a symbolic link leading out of the root or to a dotfile) is not found, and
// neither is anything but a regular file of a kind a page loads (ContentTypeFor): a build
// folder's other files stay unseen. "/" and a name ending in "/" mean its index.html.
// A .gz sibling at least as new as the file is chosen when p_acceptEncoding allows gzip.
std::optional<WebFile> FindWebFile(const std::filesystem::path& p_root, std::string_view p_target,
                                   std::string_view p_acceptEncoding);

// By the name's extension: the page's kinds of file (html, js, css, json, webmanifest, wasm,
// data, png, svg, ico, ogg, wav); empty for any other.
std::string ContentTypeFor(const std::filesystem::path& p_name);
// Whether an Accept-Encoding value allows gzip (a q of 0 refuses it).
bool AcceptsGzip(std::string_view p_acceptEncoding);
// Names carrying a content hash ("app.3f9a0c1d.wasm") never change and may be kept for a
// year; every other name (index.html, sw.js, fivefold.wasm) is asked about again each time.
std::string CacheControlFor(const std::filesystem::path& p_name);

} // namespace devserver

/*
 * Splits the text after a scheme into host, port, request target and Host header value, or returns
 * nothing when the authority is malformed. The target is cut off first, so a ':' or '@' in a path
 * or query is not taken for a port or user info.
 */
#include "platform/net/UrlAuthority.h"

namespace engine {

std::optional<UrlAuthority> ParseUrlAuthority(const std::string& p_rest, const std::string& p_defaultPort) {
    UrlAuthority url;
    const std::size_t slash = p_rest.find_first_of("/?#");
    const std::string authority = p_rest.substr(0, slash);
    url.target = slash == std::string::npos ? "/" : p_rest.substr(slash);
    if (const std::size_t hash = url.target.find('#'); hash != std::string::npos) {
        url.target.erase(hash);
    }
    // For "example.com?q=1#top" the target is "?q=1" by now and becomes "/?q=1".
    if (url.target.empty() || url.target[0] != '/') {
        url.target.insert(url.target.begin(), '/');
    }
    if (authority.empty() || authority.find('@') != std::string::npos) {
        return std::nullopt;
    }
    std::string portText;
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || close == 1) {
            return std::nullopt;
        }
        url.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        // An IPv6 literal without brackets fails below: "fe80::1" leaves ":1" as the port text.
        const std::size_t colon = authority.find(':');
        url.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = authority.substr(colon + 1);
        }
    }
    if (url.host.empty()) {
        return std::nullopt;
    }
    if (portText.empty()) {
        url.port = p_defaultPort;
    } else {
        // Five digits at most keep std::stoi() within int.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int port = std::stoi(portText);
        if (port < 1 || port > 65535) {
            return std::nullopt;
        }
        // Rewriting the number drops leading zeros, so "0443" still equals a default of "443"
        // below.
        url.port = std::to_string(port);
    }
    const std::string hostPart = authority[0] == '[' ? "[" + url.host + "]" : url.host;
    url.hostHeader = url.port == p_defaultPort ? hostPart : hostPart + ":" + url.port;
    return url;
}

} // namespace engine

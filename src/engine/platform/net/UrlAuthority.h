#pragma once

#include <optional>
#include <string>

namespace engine {

// The part of an address after "scheme://": host, port, request target and the Host header,
// shared by the HTTP and WebSocket clients so both accept and refuse the same addresses.
struct UrlAuthority {
    std::string host; // bare: no brackets, no port
    std::string port;
    std::string target;
    std::string hostHeader; // port left out when it is the default
};

// Nothing for user info, an empty host, an unclosed bracket or a port outside 1..65535.
std::optional<UrlAuthority> ParseUrlAuthority(const std::string& p_rest, const std::string& p_defaultPort);

} // namespace engine

#pragma once

#include <string>
#include <string_view>

namespace Tessory::Networking {

// Signs request envelopes: SHA-1 over the text followed by the secret shared with the game
// server.
class Encrypt {
public:
    // Name of the setting that holds the signing secret.
    static constexpr const char* SECRET_SETTING = "FIVEFOLD_SIGNING_SECRET";

    // 40 lower-case hexadecimal digits. Throws std::runtime_error when the signing secret is
    // not configured: an unsigned request would only be refused by the server.
    static std::string GetSHA1(std::string_view p_request);

    // The bare digest as lower-case hex, without the secret (the server side and tests).
    static std::string Sha1Hex(std::string_view p_bytes);

private:
    // NOTE: read from the settings at each signature instead of copied into a static, so the
    // secret lives in one place and a settings reload or a test override applies at once.
    static std::string SecretKey();
};

} // namespace Tessory::Networking

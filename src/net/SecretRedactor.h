#pragma once

#include <string>
#include <string_view>

namespace Tessory::Networking {

// Makes server texts fit for the log: the value of every secret member ("access_token", any
// key naming a token, secret or password, and "device_id") becomes "***"; every other byte stays as it was.
// Works on any text, so a cut or malformed message is masked as far as it goes.
class SecretRedactor {
public:
    static constexpr std::string_view MASK = "***";

    static std::string Redact(std::string_view p_text);
    // Whether a member of this name holds a secret.
    static bool IsSecretKey(std::string_view p_key);
};

} // namespace Tessory::Networking

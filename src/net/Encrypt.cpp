/*
 * Signs a request by hashing its text and the secret with OpenSSL and writing the digest as hex. A
 * missing secret throws before anything is hashed.
 */
#include "net/Encrypt.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "platform/io/Settings.h"

namespace Tessory::Networking {

std::string Encrypt::GetSHA1(std::string_view p_request) {
    const std::string secret = SecretKey();
    std::string text;
    text.reserve(p_request.size() + secret.size());
    // Text first, then secret, with no separator; another order would give a different signature.
    text.append(p_request);
    text.append(secret);
    return Sha1Hex(text);
}

std::string Encrypt::Sha1Hex(std::string_view p_bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // EVP_Digest returns 1 on success, and a SHA-1 digest has 20 bytes, hence 40 digits.
    if (EVP_Digest(p_bytes.data(), p_bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 ||
        length != 20) {
        throw std::runtime_error("Encrypt::GetSHA1(): SHA-1 digest failed");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(2 * length, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first: byte 0xa3 becomes "a3".
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0x0f];
    }
    return out;
}

std::string Encrypt::SecretKey() {
    std::string secret = engine::Settings::Text(SECRET_SETTING);
    if (secret.empty()) {
        throw std::runtime_error(std::string("Encrypt::GetSHA1(): the setting ") + SECRET_SETTING +
                                 " is not set");
    }
    return secret;
}

} // namespace Tessory::Networking

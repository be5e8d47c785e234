#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thin wrappers over OpenSSL's EVP interfaces. Every failure throws CryptoError with a text
// that names the operation and what went wrong; no OpenSSL state outlives a call.
class Crypto {
public:
    static constexpr std::size_t AES_256_KEY_SIZE = 32;
    static constexpr std::size_t AES_BLOCK_SIZE = 16;

    // AES-256-CBC with PKCS#7 padding. The key is 32 bytes, the initialisation vector 16.
    static Bytes AesCbcEncrypt(std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                               std::span<const std::uint8_t> p_plain);
    // Throws when the padding does not check out: a wrong key or damaged data.
    static Bytes AesCbcDecrypt(std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                               std::span<const std::uint8_t> p_cipher);

    // PBKDF2 (RFC 2898) with HMAC-SHA1.
    static Bytes Pbkdf2HmacSha1(std::span<const std::uint8_t> p_password,
                                std::span<const std::uint8_t> p_salt, int p_iterations, std::size_t p_length);

    static Bytes Sha1(std::span<const std::uint8_t> p_data);
    static Bytes Md5(std::span<const std::uint8_t> p_data);

    // Bytes from the operating system's cryptographic random generator.
    static Bytes RandomBytes(std::size_t p_count);

    // Standard alphabet, "=" padding, no line breaks.
    static std::string Base64Encode(std::span<const std::uint8_t> p_data);
    // Strict: rejects characters outside the alphabet (whitespace included), a length that is
    // not a multiple of four, misplaced padding and non-zero bits in the last character.
    static Bytes Base64Decode(std::string_view p_text);

    // Lower-case hexadecimal.
    static std::string ToHex(std::span<const std::uint8_t> p_data);

    // The bytes of a text, for the functions above.
    static std::span<const std::uint8_t> View(std::string_view p_text) {
        return {reinterpret_cast<const std::uint8_t*>(p_text.data()), p_text.size()};
    }
};

} // namespace engine

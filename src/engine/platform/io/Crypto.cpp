/*
 * Turns byte spans into ciphertext, keys, digests, random bytes and text, mostly by way of
 * OpenSSL, and returns each result in a fresh buffer. Sizes, counts and the form of Base64 text
 * are checked first and throw CryptoError directly; a failing OpenSSL call goes through Fail(),
 * which adds the library's reason. Both AES directions share RunCipher() and both hashes share
 * Digest(). Cipher, digest and Base64 results are written into a buffer with room to spare and
 * then cut to their real length.
 */
#include "platform/io/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <memory>

namespace engine {
namespace {

// Throws with the operation's name and OpenSSL's first queued reason, and empties the
// thread's error queue so that a later, unrelated call does not report this failure.
[[noreturn]] void Fail(const std::string& p_what) {
    std::string text = p_what;
    // Code 0 means the queue was empty, and the message is then p_what alone.
    if (const unsigned long code = ERR_get_error(); code != 0) {
        std::array<char, 256> reason{};
        ERR_error_string_n(code, reason.data(), reason.size());
        text += " (";
        text += reason.data();
        text += ")";
    }
    ERR_clear_error();
    throw CryptoError(text);
}

// These deleters free the OpenSSL objects on every way out of a function, which matters because
// Fail() leaves by throwing.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* p_ctx) const { EVP_CIPHER_CTX_free(p_ctx); }
};
struct KdfDeleter {
    void operator()(EVP_KDF* p_kdf) const { EVP_KDF_free(p_kdf); }
};
struct KdfCtxDeleter {
    void operator()(EVP_KDF_CTX* p_ctx) const { EVP_KDF_CTX_free(p_ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

int CheckedInt(std::size_t p_size, const char* p_operation) {
    // The calls that use this take their length as int. INT_MAX itself passes; one byte more would
    // become a negative length in the cast.
    if (p_size > static_cast<std::size_t>(INT_MAX)) {
        throw CryptoError(std::string(p_operation) + ": input of " + std::to_string(p_size) +
                          " bytes is too large");
    }
    return static_cast<int>(p_size);
}

// The cipher set-up gets the key and the vector as bare pointers and reads 32 and 16 bytes
// whatever the spans hold, so a short one has to be stopped here.
void CheckKeyAndIv(std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                   const char* p_operation) {
    if (p_key.size() != Crypto::AES_256_KEY_SIZE) {
        throw CryptoError(std::string(p_operation) + ": the key must be 32 bytes, not " +
                          std::to_string(p_key.size()));
    }
    if (p_iv.size() != Crypto::AES_BLOCK_SIZE) {
        throw CryptoError(std::string(p_operation) + ": the initialisation vector must be 16 bytes, not " +
                          std::to_string(p_iv.size()));
    }
}

Bytes RunCipher(bool p_encrypt, std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                std::span<const std::uint8_t> p_input) {
    const char* operation = p_encrypt ? "Crypto::AesCbcEncrypt()" : "Crypto::AesCbcDecrypt()";
    CheckKeyAndIv(p_key, p_iv, operation);
    const int inputLength = CheckedInt(p_input.size(), operation);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        Fail(std::string(operation) + ": cannot create a cipher context");
    }
    if (EVP_CipherInit_ex2(ctx.get(), EVP_aes_256_cbc(), p_key.data(), p_iv.data(), p_encrypt ? 1 : 0,
                           nullptr) != 1) {
        Fail(std::string(operation) + ": cannot initialise AES-256-CBC");
    }
    // PKCS#7 padding is the default; set it anyway, it is part of the file format.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

    // One block more than the input covers either direction. Encrypting 20 bytes writes 16 in the
    // update and 16 at the end, 32 of the 36 reserved; 16 bytes also grow to 32, since padding
    // adds at least one byte.
    Bytes out(p_input.size() + Crypto::AES_BLOCK_SIZE);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, p_input.data(), inputLength) != 1) {
        Fail(std::string(operation) + ": the cipher failed");
    }
    int last = 0;
    // When decrypting, the update holds back the last block and its padding is checked here. The
    // 32 bytes from the example above give 16, then 4, so 20 again. Input that is empty or not a
    // whole number of blocks fails here too, with the same message.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        if (p_encrypt) {
            Fail(std::string(operation) + ": the cipher failed");
        }
        Fail(std::string(operation) + ": bad padding: wrong key or damaged data");
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

// The buffer fits the longest digest OpenSSL produces; length then cuts it to 20 bytes for SHA-1
// or 16 for MD5. Empty input is valid and has a digest of its own.
Bytes Digest(const EVP_MD* p_md, std::span<const std::uint8_t> p_data, const char* p_operation) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (p_md == nullptr ||
        EVP_Digest(p_data.data(), p_data.size(), digest.data(), &length, p_md, nullptr) != 1) {
        Fail(std::string(p_operation) + ": the digest failed");
    }
    return Bytes(digest.begin(), digest.begin() + length);
}

// Gives a character's 6-bit value ('A' is 0, 'a' 26, '0' 52) or -1 outside the alphabet. '=' is -1
// as well, which is how Base64Decode() finds padding in the wrong place.
int Base64Value(char p_char) {
    if (p_char >= 'A' && p_char <= 'Z') {
        return p_char - 'A';
    }
    if (p_char >= 'a' && p_char <= 'z') {
        return p_char - 'a' + 26;
    }
    if (p_char >= '0' && p_char <= '9') {
        return p_char - '0' + 52;
    }
    if (p_char == '+') {
        return 62;
    }
    if (p_char == '/') {
        return 63;
    }
    return -1;
}

} // namespace

Bytes Crypto::AesCbcEncrypt(std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                            std::span<const std::uint8_t> p_plain) {
    return RunCipher(true, p_key, p_iv, p_plain);
}

Bytes Crypto::AesCbcDecrypt(std::span<const std::uint8_t> p_key, std::span<const std::uint8_t> p_iv,
                            std::span<const std::uint8_t> p_cipher) {
    return RunCipher(false, p_key, p_iv, p_cipher);
}

Bytes Crypto::Pbkdf2HmacSha1(std::span<const std::uint8_t> p_password, std::span<const std::uint8_t> p_salt,
                             int p_iterations, std::size_t p_length) {
    constexpr const char* OPERATION = "Crypto::Pbkdf2HmacSha1()";
    // Checked while still signed: a negative count would turn into a huge one in the cast to
    // unsigned int below.
    if (p_iterations < 1) {
        throw CryptoError(std::string(OPERATION) + ": the iteration count must be at least 1");
    }
    if (p_length == 0) {
        throw CryptoError(std::string(OPERATION) + ": the output length must be at least 1");
    }
    std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
    if (!kdf) {
        Fail(std::string(OPERATION) + ": PBKDF2 is not available");
    }
    std::unique_ptr<EVP_KDF_CTX, KdfCtxDeleter> ctx(EVP_KDF_CTX_new(kdf.get()));
    if (!ctx) {
        Fail(std::string(OPERATION) + ": cannot create a key-derivation context");
    }
    // OpenSSL wants non-null buffers even when they are empty.
    static const unsigned char EMPTY = 0;
    // Only the pointer is replaced. The size passed on stays 0, so the dummy byte never becomes
    // part of the password or the salt. The casts are there because OSSL_PARAM takes non-const
    // pointers; the derivation only reads through them.
    auto* password = const_cast<unsigned char*>(p_password.empty() ? &EMPTY : p_password.data());
    auto* salt = const_cast<unsigned char*>(p_salt.empty() ? &EMPTY : p_salt.data());
    unsigned int iterations = static_cast<unsigned int>(p_iterations);
    // 1 = plain PKCS#5 behaviour: no lower bounds on salt length and iterations (the file
    // format fixes both, and the published test vectors use short salts).
    int pkcs5Mode = 1;
    char digest[] = "SHA1";
    // The entries point at the variables above and do not copy them, so those must live until
    // EVP_KDF_derive() returns. The last entry marks the end, as no count is passed.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, password, p_password.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, salt, p_salt.size()),
        OSSL_PARAM_construct_uint(OSSL_KDF_PARAM_ITER, &iterations),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5Mode),
        OSSL_PARAM_construct_end(),
    };
    // The size of this buffer tells the derivation how many bytes to produce; it may exceed the 20
    // of a single SHA-1 result.
    Bytes key(p_length);
    if (EVP_KDF_derive(ctx.get(), key.data(), key.size(), params) != 1) {
        Fail(std::string(OPERATION) + ": the key derivation failed");
    }
    return key;
}

Bytes Crypto::Sha1(std::span<const std::uint8_t> p_data) {
    return Digest(EVP_sha1(), p_data, "Crypto::Sha1()");
}

Bytes Crypto::Md5(std::span<const std::uint8_t> p_data) {
    return Digest(EVP_md5(), p_data, "Crypto::Md5()");
}

Bytes Crypto::RandomBytes(std::size_t p_count) {
    Bytes out(p_count);
    // A count of 0 gives an empty result without asking the generator. A failure throws, so the
    // zero-filled buffer is never returned as random data.
    if (p_count > 0 && RAND_bytes(out.data(), CheckedInt(p_count, "Crypto::RandomBytes()")) != 1) {
        Fail("Crypto::RandomBytes(): the random generator failed");
    }
    return out;
}

std::string Crypto::Base64Encode(std::span<const std::uint8_t> p_data) {
    const int length = CheckedInt(p_data.size(), "Crypto::Base64Encode()");
    // Four characters for each started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8,
    // plus 1. The resize drops the terminator, and empty input ends as an empty string.
    std::string out((p_data.size() + 2) / 3 * 4 + 1, '\0'); // EVP_EncodeBlock adds a terminator
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p_data.data(), length);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

Bytes Crypto::Base64Decode(std::string_view p_text) {
    constexpr const char* OPERATION = "Crypto::Base64Decode()";
    const int length = CheckedInt(p_text.size(), OPERATION);
    // Also ensures that a non-empty text has at least 4 characters, which the look at size() - 2
    // below relies on.
    if (p_text.size() % 4 != 0) {
        throw CryptoError(std::string(OPERATION) + ": the length " + std::to_string(p_text.size()) +
                          " is not a multiple of 4");
    }
    // EVP_DecodeBlock skips surrounding whitespace and does not check the padding; the checks
    // here make any damage an error.
    std::size_t padding = 0;
    if (!p_text.empty() && p_text.back() == '=') {
        padding = p_text[p_text.size() - 2] == '=' ? 2 : 1;
    }
    const std::size_t dataChars = p_text.size() - padding;
    // A "=" left among these characters is misplaced: "A===" counts as padding 2, and the one at
    // offset 1 is refused.
    for (std::size_t i = 0; i < dataChars; ++i) {
        if (Base64Value(p_text[i]) < 0) {
            throw CryptoError(std::string(OPERATION) + ": invalid character at offset " + std::to_string(i));
        }
    }
    if (padding > 0) {
        const int last = Base64Value(p_text[dataChars - 1]);
        // The low bits of the last data character that belong to no byte. With two "=", 12 bits
        // carry one byte and 4 are left over; with one, 18 bits carry two bytes and 2 are left.
        // "Zg==" passes (g is 32, low four bits 0) while "Zh==" (33) is refused, so no two texts
        // decode to the same bytes.
        const int unusedBits = padding == 2 ? 0x0F : 0x03;
        if ((last & unusedBits) != 0) {
            throw CryptoError(std::string(OPERATION) + ": non-zero padding bits at offset " +
                              std::to_string(dataChars - 1));
        }
    }
    // The decoder writes three bytes for every four characters, with padding decoded as zero
    // bytes, so the full size is needed first. "Zg==" gives 3 bytes, and the last resize leaves 1.
    Bytes out(p_text.size() / 4 * 3);
    if (p_text.empty()) {
        return out;
    }
    const int written =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(p_text.data()), length);
    if (written < 0 || static_cast<std::size_t>(written) != out.size()) {
        Fail(std::string(OPERATION) + ": the decoder failed");
    }
    out.resize(out.size() - padding);
    return out;
}

std::string Crypto::ToHex(std::span<const std::uint8_t> p_data) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(p_data.size() * 2, '0');
    for (std::size_t i = 0; i < p_data.size(); ++i) {
        // High half first, and a small byte keeps its leading zero: 0x0A becomes "0a" and 0xC5
        // becomes "c5".
        out[2 * i] = HEX[p_data[i] >> 4];
        out[2 * i + 1] = HEX[p_data[i] & 0x0F];
    }
    return out;
}

} // namespace engine

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tessory::Data {

// Turns texts into encrypted Base64 texts and back, for the encrypted form of the save files:
// AES-256-CBC with PKCS#7 padding, a key derived from a password by PBKDF2-HMAC-SHA1 (1000
// iterations, the password's MD5 as salt) and a new random initialisation vector in front of
// every cipher text. Nothing is shared between calls, so any thread may use it.
// NOLINTBEGIN(readability-identifier-naming): the parameter names are the design's own.
class EncryptionUtility {
public:
    static constexpr int IV_LENGTH = 16;
    // The setting that holds PASSWORD: exactly 17 printable ASCII characters.
    static constexpr const char* PASSWORD_SETTING = "FIVEFOLD_SAVE_PASSWORD";

    // The build's save-file password. Throws when the setting is missing.
    static std::string PASSWORD();

    static std::vector<std::uint8_t> GetIV(const std::vector<std::uint8_t>& data);
    static std::vector<std::uint8_t> GenerateIV();
    // MD5 of the ASCII bytes of pw; the key-derivation salt.
    static std::vector<std::uint8_t> HashPassword(const std::string& pw);

    // Initialisation vector (16 bytes) followed by the cipher text. Empty data throws
    // std::invalid_argument("EncryptionUtility: Data null").
    static std::vector<std::uint8_t> EncryptByteArray(const std::vector<std::uint8_t>& data,
                                                      const std::string& password);
    static std::vector<std::uint8_t> EncryptByteArray(const std::vector<std::uint8_t>& data);
    // Empty input throws std::invalid_argument("EncryptionUtility: DataEncrypted null"); a wrong
    // password or damaged data throws the cipher's engine::CryptoError.
    static std::vector<std::uint8_t> DecryptByteArray(const std::vector<std::uint8_t>& dataencrypted,
                                                      const std::string& password);
    static std::vector<std::uint8_t> DecryptByteArray(const std::vector<std::uint8_t>& dataencrypted);

    // ASCII: "?" stands for every character outside it.
    static std::vector<std::uint8_t> StringToByeArray(const std::string& str);
    static std::string ByteArrayToString(const std::vector<std::uint8_t>& data);

    // Base64 of EncryptByteArray(UTF-8 of plainText); an empty text is returned unchanged.
    static std::string EncryptString(const std::string& plainText, const std::string& password);
    static std::string EncryptString(const std::string& plainText);
    // The plain text, read as UTF-8, without trailing U+0000 characters. White space around
    // the Base64 text is ignored.
    static std::string DecryptString(const std::string& encryptedText, const std::string& password);
    // With PASSWORD first; on any failure again with the device identifier as the password,
    // whose failure passes to the caller.
    static std::string DecryptString(const std::string& encryptedText);

    // Character-wise (UTF-16 code unit) XOR with the device identifier; applying it twice gives
    // the text back. With an empty identifier the text is returned unchanged.
    static std::string XOREncryptOrDecrypt(const std::string& text);
    static std::string XOREncrypt(const std::string& input);
    static std::string XORDecrypt(const std::string& src);

    // The key both directions derive from a password (exposed for tests and benchmarks).
    static std::vector<std::uint8_t> DeriveKey(const std::string& password);

private:
    static std::string DeviceIdentifier();
};
// NOLINTEND(readability-identifier-naming)

} // namespace Tessory::Data

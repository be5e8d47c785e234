/*
 * Holds two separate ways to transform a text. The password path turns a text into bytes, derives
 * a key, encrypts under a fresh initialisation vector, puts that vector in front and encodes the
 * whole as Base64; decryption walks the same steps backwards. Overloads without a password fetch
 * it from the settings and hand over to those that take one. The XOR path uses neither key
 * derivation nor Base64, only the device identifier as a repeating key.
 */
#include "storage/EncryptionUtility.h"

#include <stdexcept>

#include "platform/io/Crypto.h"
#include "platform/io/Device.h"
#include "platform/io/Settings.h"
#include "platform/io/Utf8.h"

namespace Tessory::Data {
namespace {

// Both numbers shape the derived key, so changing either makes files already written
// undecryptable; 256 / 8 gives the 32 bytes that select AES-256.
constexpr int KEY_ITERATIONS = 1000;
constexpr std::size_t KEY_SIZE = 256 / 8;

} // namespace

// NOLINTBEGIN(readability-identifier-naming): the parameter names are the design's own.
std::string EncryptionUtility::PASSWORD() {
    auto password = engine::Settings::Find(PASSWORD_SETTING);
    if (!password) {
        throw std::runtime_error(std::string("EncryptionUtility: the setting ") + PASSWORD_SETTING +
                                 " is not set");
    }
    return std::move(*password);
}

// Exactly 16 bytes pass and leave an empty cipher text for the caller.
std::vector<std::uint8_t> EncryptionUtility::GetIV(const std::vector<std::uint8_t>& data) {
    if (data.size() < static_cast<std::size_t>(IV_LENGTH)) {
        throw std::invalid_argument("EncryptionUtility: the data is shorter than the initialisation vector");
    }
    return {data.begin(), data.begin() + IV_LENGTH};
}

std::vector<std::uint8_t> EncryptionUtility::GenerateIV() {
    return engine::Crypto::RandomBytes(IV_LENGTH);
}

std::vector<std::uint8_t> EncryptionUtility::HashPassword(const std::string& pw) {
    return engine::Crypto::Md5(engine::Utf8::ToAscii(pw));
}

// The salt comes from the password itself, so the same password gives the same key every time and
// the file needs to carry no salt. The password's own bytes go in unchanged; only the salt goes
// through ASCII.
std::vector<std::uint8_t> EncryptionUtility::DeriveKey(const std::string& password) {
    return engine::Crypto::Pbkdf2HmacSha1(engine::Crypto::View(password), HashPassword(password),
                                          KEY_ITERATIONS, KEY_SIZE);
}

std::vector<std::uint8_t> EncryptionUtility::EncryptByteArray(const std::vector<std::uint8_t>& data,
                                                              const std::string& password) {
    if (data.empty()) {
        throw std::invalid_argument("EncryptionUtility: Data null");
    }
    const auto key = DeriveKey(password);
    // A new vector for each call makes equal texts encrypt differently under the same key.
    const auto iv = GenerateIV();
    const auto cipher = engine::Crypto::AesCbcEncrypt(key, iv, data);
    std::vector<std::uint8_t> out;
    out.reserve(iv.size() + cipher.size());
    // The vector goes first because GetIV reads it from the front. With 20 bytes of data, padding
    // fills the cipher text to 32 and the result is 48 bytes.
    out.insert(out.end(), iv.begin(), iv.end());
    out.insert(out.end(), cipher.begin(), cipher.end());
    return out;
}

std::vector<std::uint8_t> EncryptionUtility::EncryptByteArray(const std::vector<std::uint8_t>& data) {
    // The password is fetched before the data is checked, so with the setting missing even empty
    // data fails with the settings error.
    return EncryptByteArray(data, PASSWORD());
}

std::vector<std::uint8_t> EncryptionUtility::DecryptByteArray(const std::vector<std::uint8_t>& dataencrypted,
                                                              const std::string& password) {
    if (dataencrypted.empty()) {
        throw std::invalid_argument("EncryptionUtility: DataEncrypted null");
    }
    // This has to come before the subtraction below: it throws on fewer than 16 bytes, where the
    // unsigned size would wrap round.
    const auto iv = GetIV(dataencrypted);
    const auto key = DeriveKey(password);
    const std::span<const std::uint8_t> cipher(dataencrypted.data() + IV_LENGTH,
                                               dataencrypted.size() - IV_LENGTH);
    return engine::Crypto::AesCbcDecrypt(key, iv, cipher);
}

std::vector<std::uint8_t>
EncryptionUtility::DecryptByteArray(const std::vector<std::uint8_t>& dataencrypted) {
    return DecryptByteArray(dataencrypted, PASSWORD());
}

std::vector<std::uint8_t> EncryptionUtility::StringToByeArray(const std::string& str) {
    return engine::Utf8::ToAscii(str);
}

std::string EncryptionUtility::ByteArrayToString(const std::vector<std::uint8_t>& data) {
    return engine::Utf8::FromAscii(data);
}

std::string EncryptionUtility::EncryptString(const std::string& plainText, const std::string& password) {
    if (plainText.empty()) {
        return plainText;
    }
    // Takes the UTF-8 bytes as they are; StringToByeArray would turn every character outside ASCII
    // into "?".
    const auto bytes = engine::Crypto::View(plainText);
    return engine::Crypto::Base64Encode(EncryptByteArray({bytes.begin(), bytes.end()}, password));
}

std::string EncryptionUtility::EncryptString(const std::string& plainText) {
    if (plainText.empty()) {
        return plainText; // no password needed for nothing
    }
    return EncryptString(plainText, PASSWORD());
}

std::string EncryptionUtility::DecryptString(const std::string& encryptedText, const std::string& password) {
    // A file edited by hand usually ends with a line feed; white space is never Base64.
    std::string_view base64 = encryptedText;
    const auto isSpace = [](char p_c) { return p_c == ' ' || p_c == '\t' || p_c == '\n' || p_c == '\r'; };
    while (!base64.empty() && isSpace(base64.front())) {
        base64.remove_prefix(1);
    }
    while (!base64.empty() && isSpace(base64.back())) {
        base64.remove_suffix(1);
    }
    std::string text =
        engine::Utf8::FromBytes(DecryptByteArray(engine::Crypto::Base64Decode(base64), password));
    // Only zeros at the end go, those inside the text stay; a text that really ended in U+0000
    // comes back shorter.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

std::string EncryptionUtility::DecryptString(const std::string& encryptedText) {
    try {
        // PASSWORD() is called inside the try, so a missing setting also leads to the second
        // attempt, as do bad Base64 and a failed decryption. When both attempts fail, the caller
        // sees only the second error.
        return DecryptString(encryptedText, PASSWORD());
    } catch (const std::exception&) {
        // Older files may have been encrypted with the device identifier as the password.
        return DecryptString(encryptedText, DeviceIdentifier());
    }
}

std::string EncryptionUtility::XOREncryptOrDecrypt(const std::string& text) {
    const std::u16string key = engine::Utf8::ToUtf16(DeviceIdentifier());
    if (key.empty()) {
        return text;
    }
    std::u16string units = engine::Utf8::ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The key repeats along the text: with a key of 3 units, unit 4 is combined with key unit
        // 1. The XOR is computed as an int, and the cast back loses nothing since both sides have
        // 16 bits.
        units[i] = static_cast<char16_t>(units[i] ^ key[i % key.size()]);
    }
    return engine::Utf8::FromUtf16(units);
}

std::string EncryptionUtility::XOREncrypt(const std::string& input) {
    // XOR undoes itself, so both directions run the same code and only the names differ.
    return XOREncryptOrDecrypt(input);
}

std::string EncryptionUtility::XORDecrypt(const std::string& src) {
    return XOREncryptOrDecrypt(src);
}

std::string EncryptionUtility::DeviceIdentifier() {
    return engine::Device::UniqueIdentifier();
}

// NOLINTEND(readability-identifier-naming)

} // namespace Tessory::Data

/*
 * Checks how saves are encrypted, decrypted and scrambled, against vectors made with outside tools
 * and by round trips through the code itself. An encrypted text is Base64 over a 16-byte IV and
 * the AES-256-CBC blocks; the password gives both the MD5 salt and, through PBKDF2, the key. The
 * fixture puts a known password and a known device identifier into process-wide state before each
 * test and clears them afterwards. Calls without a password depend on that state: encryption takes
 * the setting, while decryption tries the setting first and the identifier second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/io/Crypto.h"
#include "platform/io/Device.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Settings.h"
#include "platform/io/Utf8.h"
#include "storage/EncryptionUtility.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

using engine::Crypto;
using fivefold_test::ScratchFolder;
using Tessory::Data::EncryptionUtility;

// Made without this code base: the key with Python's hashlib.pbkdf2_hmac('sha1', password,
// md5(password), 1000, 32), the cipher text with
//   openssl enc -aes-256-cbc -nosalt -K <KEY_HEX> -iv 000102030405060708090a0b0c0d0e0f
// and Base64 of IV + cipher text.
constexpr const char* VECTOR_PASSWORD = "Vector#Pass-0017!";
constexpr const char* VECTOR_SALT_HEX = "3daa13a728482dd7e66b90988ac74186";
constexpr const char* VECTOR_KEY_HEX = "0edd8f5ef09cb19f6b133be4c640411ad1c9ee45b123881c105e21317fef9b6f";
// 119 bytes, which padding fills up to 128; with the IV in front, the Base64 text below covers 144
// bytes in 192 characters.
constexpr const char* VECTOR_PLAIN = R"({"_wasTutorialShown":true,"_currentLevel":12,"_currentChapter":3,)"
                                     R"("_chapterProgress":1,"_coins":675,"_intelligence":800})";
constexpr const char* VECTOR_ENCRYPTED =
    "AAECAwQFBgcICQoLDA0OD8w0MdrfGaQVMnNp/hZncFZarkmCNKcHkj9IkE4KpFKajHhnZTyviOa+oeNi/"
    "SreuHdeZpyb37N0ynUizJFDH6Js"
    "oWTWV6buM/kNolq0cqZ+ZdnPjvV1d/MmX2N8h5VONdYBnqPzkgEmt6fw4H24T4gnTZ3aMTu+lzJTQ/AWXa5h";
// The same tools, with a device identifier as the password and the plain text "deviceé\0\0".
constexpr const char* DEVICE_ID = "0123456789abcdef0123456789abcdef";
constexpr const char* DEVICE_ENCRYPTED = "EBESExQVFhcYGRobHB0eHwKVBghk6G5nhSEHrnxFLlo=";

std::vector<std::uint8_t> Bytes(const std::string& p_text) {
    return {p_text.begin(), p_text.end()};
}

class EncryptionUtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Reset();
        engine::Settings::Override(EncryptionUtility::PASSWORD_SETTING, VECTOR_PASSWORD);
        engine::Device::OverrideUniqueIdentifier(DEVICE_ID);
    }
    void TearDown() override {
        engine::Settings::Reset();
        engine::Device::OverrideUniqueIdentifier(std::nullopt);
    }
    // Message of the std::exception that p_call throws.
    template <typename F>
    static std::string ErrorOf(F&& p_call) {
        // A call that throws nothing yields "no error", so a missing exception shows up as a wrong
        // message instead of passing unseen.
        try {
            p_call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(EncryptionUtilityTest, ReadsAVectorMadeWithIndependentTools) {
    EXPECT_EQ(Crypto::ToHex(EncryptionUtility::HashPassword(VECTOR_PASSWORD)), VECTOR_SALT_HEX);
    EXPECT_EQ(Crypto::ToHex(EncryptionUtility::DeriveKey(VECTOR_PASSWORD)), VECTOR_KEY_HEX);
    EXPECT_EQ(EncryptionUtility::DecryptString(VECTOR_ENCRYPTED, VECTOR_PASSWORD), VECTOR_PLAIN);
    EXPECT_EQ(EncryptionUtility::DecryptString(VECTOR_ENCRYPTED), VECTOR_PLAIN);
}

TEST_F(EncryptionUtilityTest, TheOpenSslCommandLineReadsWhatWeWrite) {
    // When the program cannot be started, the child ends with code 127, so a machine without
    // openssl takes this way out as well.
    if (fivefold_test::RunToEnd({"openssl", "version"}).code != 0) {
        GTEST_SKIP() << "no openssl command";
    }
    ScratchFolder scratch;
    engine::FileIO::WriteAtomic(scratch / "enc.txt", EncryptionUtility::EncryptString(VECTOR_PLAIN));
    const auto decode =
        fivefold_test::RunToEnd({"openssl", "base64", "-d", "-A", "-in", (scratch / "enc.txt").string(),
                                 "-out", (scratch / "enc.bin").string()});
    ASSERT_EQ(decode.code, 0) << decode.output;
    const std::string all = engine::FileIO::ReadAll(scratch / "enc.bin");
    // The first 16 bytes are the IV. Stopping here keeps substr(16) from throwing on a shorter
    // file or giving an empty cipher text.
    ASSERT_GT(all.size(), 16u);
    engine::FileIO::WriteAtomic(scratch / "cipher.bin", all.substr(16));
    // openssl enc does not expect an IV at the head of its input, so the IV goes in as hex through
    // -iv and only the blocks after it go into the file. -K hands over the key itself, so a match
    // also confirms the key that EncryptString derived.
    const auto decrypt = fivefold_test::RunToEnd(
        {"openssl", "enc", "-d", "-aes-256-cbc", "-nosalt", "-K", VECTOR_KEY_HEX, "-iv",
         Crypto::ToHex(Bytes(all.substr(0, 16))), "-in", (scratch / "cipher.bin").string(), "-out",
         (scratch / "plain.txt").string()});
    ASSERT_EQ(decrypt.code, 0) << decrypt.output;
    EXPECT_EQ(engine::FileIO::ReadAll(scratch / "plain.txt"), VECTOR_PLAIN);
}

TEST_F(EncryptionUtilityTest, LayoutIsAFreshIvThenWholeBlocks) {
    // Padding adds 1 to 16 bytes: 5 bytes grow to 16 and 16 grow to 32, and the IV in front makes
    // that 32 and 48.
    const auto five = EncryptionUtility::EncryptByteArray(Bytes("abcde"));
    const auto sixteen = EncryptionUtility::EncryptByteArray(Bytes("0123456789abcdef"));
    EXPECT_EQ(five.size(), 32u);
    EXPECT_EQ(sixteen.size(), 48u); // a whole block of padding
    EXPECT_EQ(EncryptionUtility::GetIV(five), std::vector<std::uint8_t>(five.begin(), five.begin() + 16));
    EXPECT_EQ(EncryptionUtility::GenerateIV().size(), 16u);

    const std::string first = EncryptionUtility::EncryptString(VECTOR_PLAIN);
    const std::string second = EncryptionUtility::EncryptString(VECTOR_PLAIN);
    EXPECT_NE(first, second);
    EXPECT_EQ(EncryptionUtility::DecryptString(first), VECTOR_PLAIN);
    EXPECT_EQ(EncryptionUtility::DecryptString(second), VECTOR_PLAIN);
    EXPECT_EQ(EncryptionUtility::DecryptByteArray(five), Bytes("abcde"));
}

TEST_F(EncryptionUtilityTest, EmptyInputFollowsTheRules) {
    // An empty string passes through encryption untouched, but decryption takes it as missing data
    // and throws, so the two are not inverses for empty text.
    EXPECT_EQ(EncryptionUtility::EncryptString(""), "");
    EXPECT_EQ(EncryptionUtility::EncryptString("", "any"), "");
    EXPECT_EQ(ErrorOf([] { EncryptionUtility::DecryptString(""); }), "EncryptionUtility: DataEncrypted null");
    EXPECT_EQ(ErrorOf([] { EncryptionUtility::EncryptByteArray({}); }), "EncryptionUtility: Data null");
    EXPECT_EQ(ErrorOf([] { EncryptionUtility::DecryptByteArray({}, "p"); }),
              "EncryptionUtility: DataEncrypted null");
    EXPECT_THROW(EncryptionUtility::DecryptByteArray(std::vector<std::uint8_t>(10, 1)),
                 std::invalid_argument);
    EXPECT_THROW(EncryptionUtility::EncryptByteArray({}), std::invalid_argument);
}

TEST_F(EncryptionUtilityTest, OneArgumentDecryptTriesTheDeviceIdentifierSecond) {
    // The password from the setting fails on this text, then the identifier opens it. The two NULs
    // at the end of the plain text are dropped.
    EXPECT_EQ(EncryptionUtility::DecryptString(DEVICE_ENCRYPTED), "device\xC3\xA9");
    // Our own encryption with the identifier as password reads back the same way.
    const std::string mine = EncryptionUtility::EncryptString("old file", DEVICE_ID);
    EXPECT_EQ(EncryptionUtility::DecryptString(mine), "old file");
    // On another device (another identifier) the second try fails too, and that error is raised.
    engine::Device::OverrideUniqueIdentifier("fedcba9876543210fedcba9876543210");
    EXPECT_THROW(EncryptionUtility::DecryptString(DEVICE_ENCRYPTED), engine::CryptoError);
    // Encryption never uses the identifier.
    EXPECT_EQ(EncryptionUtility::DecryptString(EncryptionUtility::EncryptString("x"), VECTOR_PASSWORD), "x");
}

TEST_F(EncryptionUtilityTest, WrongPasswordsAndDamageAreErrors) {
    std::string damagedCipher = VECTOR_ENCRYPTED;
    // Swaps one character near the end for another from the Base64 alphabet, so the text still
    // decodes but the last cipher block is altered. The choice of A or B makes sure that something
    // changes.
    damagedCipher[damagedCipher.size() - 3] = damagedCipher[damagedCipher.size() - 3] == 'A' ? 'B' : 'A';
    // The truncated case keeps 40 characters, which decode to 30 bytes: the IV and 14 more, not a
    // whole block.
    const std::string cases[] = {
        "not base64!",
        std::string(VECTOR_ENCRYPTED).substr(0, 40),   // truncated
        std::string(VECTOR_ENCRYPTED).insert(8, "\n"), // white space inside is damage
        damagedCipher,
        "AAECAwQFBgcICQoLDA0ODw==", // an IV and no cipher text
    };
    for (const auto& text : cases) {
        EXPECT_THROW(EncryptionUtility::DecryptString(text), std::exception) << text;
    }
    EXPECT_THROW(EncryptionUtility::DecryptString(VECTOR_ENCRYPTED, "Vector#Pass-0017?"),
                 engine::CryptoError);
}

TEST_F(EncryptionUtilityTest, DecryptedTextIsUtf8WithoutTrailingNuls) {
    // The length is given because the text holds NULs. Only the three at the end go: 12 bytes come
    // back as 9, and the NUL after "save" stays.
    const std::string withNuls("save\0file\0\0\0", 12);
    EXPECT_EQ(EncryptionUtility::DecryptString(EncryptionUtility::EncryptString(withNuls)),
              std::string("save\0file", 9));
    const std::string unicode = "caf\xC3\xA9 \xF0\x9F\x98\x80";
    EXPECT_EQ(EncryptionUtility::DecryptString(EncryptionUtility::EncryptString(unicode)), unicode);
    // 0xFF cannot begin a UTF-8 sequence, so decoding puts U+FFFD, the bytes EF BF BD, in its
    // place and keeps the A. The expected literal is split because A is a hex digit and would
    // otherwise be read as part of the escape before it.
    const auto notUtf8 = Crypto::Base64Encode(EncryptionUtility::EncryptByteArray({0xFF, 'A'}));
    EXPECT_EQ(EncryptionUtility::DecryptString(notUtf8), "\xEF\xBF\xBD"
                                                         "A");
}

TEST_F(EncryptionUtilityTest, XorScramblerIsItsOwnInverse) {
    // 'A' ^ '0' = 'q', 'B' ^ '1' = 's'.
    EXPECT_EQ(EncryptionUtility::XOREncryptOrDecrypt("AB"), "qs");
    // The long sample runs past the 32 characters of the key, so the key has to start again. The
    // last sample is '0', NUL, '1' and meets the key characters "012": it becomes NUL, '1',
    // U+0003, and must not be cut at the NUL.
    const std::string samples[] = {
        "", "plain text longer than the thirty-two characters of the device identifier",
        "caf\xC3\xA9 \xF0\x9F\x98\x80", std::string("0\0001", 3), // code units equal to the key give U+0000
    };
    for (const auto& text : samples) {
        const std::string once = EncryptionUtility::XOREncrypt(text);
        EXPECT_EQ(engine::Utf8::ToUtf16(once).size(), engine::Utf8::ToUtf16(text).size());
        EXPECT_EQ(EncryptionUtility::XORDecrypt(once), text);
        EXPECT_EQ(EncryptionUtility::XOREncryptOrDecrypt(text), once);
    }
    EXPECT_EQ(EncryptionUtility::XOREncryptOrDecrypt(""), "");
    // A non-ASCII identifier can make an unpaired surrogate (U+0800 ^ U+D000 = U+D800); the round
    // trip still holds.
    engine::Device::OverrideUniqueIdentifier("\xED\x80\x80");
    // The Utf8 conversions have to let a lone surrogate through in both directions; putting U+FFFD
    // in its place would lose the unit and the way back.
    EXPECT_EQ(engine::Utf8::ToUtf16(EncryptionUtility::XOREncrypt("\xE0\xA0\x80")),
              std::u16string(1, 0xD800));
    EXPECT_EQ(EncryptionUtility::XORDecrypt(EncryptionUtility::XOREncrypt("\xE0\xA0\x80")), "\xE0\xA0\x80");
}

TEST_F(EncryptionUtilityTest, XorWithAnEmptyIdentifierReturnsTheInput) {
    engine::Device::OverrideUniqueIdentifier("");
    EXPECT_EQ(EncryptionUtility::XOREncryptOrDecrypt("unchanged"), "unchanged");
    EXPECT_EQ(EncryptionUtility::XOREncryptOrDecrypt(""), "");
}

TEST_F(EncryptionUtilityTest, AsciiConversions) {
    EXPECT_EQ(EncryptionUtility::StringToByeArray("Az~"), Bytes("Az~"));
    EXPECT_EQ(EncryptionUtility::StringToByeArray("\xC3\xA9"), Bytes("?"));
    EXPECT_EQ(EncryptionUtility::ByteArrayToString({'o', 'k', 0xC3}), "ok?");
    // The salt is taken over ASCII: a non-ASCII character hashes like "?".
    EXPECT_EQ(EncryptionUtility::HashPassword("\xC3\xA9"), EncryptionUtility::HashPassword("?"));
}

TEST_F(EncryptionUtilityTest, PasswordComesFromTheSetting) {
    EXPECT_EQ(EncryptionUtility::PASSWORD(), VECTOR_PASSWORD);
    engine::Settings::Reset();
    // The reset has dropped the fixture's override and the variable is unset for this scope, so
    // neither can supply a password when the empty folders are loaded.
    fivefold_test::ScopedEnv none(EncryptionUtility::PASSWORD_SETTING, std::nullopt);
    ScratchFolder empty;
    engine::LogCapture quiet;                           // the missing file is logged
    engine::Settings::Load(empty.Path(), empty.Path()); // no file holds a password
    EXPECT_EQ(ErrorOf([] { EncryptionUtility::EncryptString("x"); }),
              "EncryptionUtility: the setting FIVEFOLD_SAVE_PASSWORD is not set");
    EXPECT_EQ(EncryptionUtility::EncryptString(""), ""); // needs no password
    // The development settings hold a valid one.
    engine::Settings::Load(FIVEFOLD_SOURCE_DATA_DIR, "/nonexistent");
    EXPECT_EQ(EncryptionUtility::PASSWORD().size(), 17u);
}

} // namespace

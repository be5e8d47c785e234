/*
 * Checks hashing, key derivation, AES-CBC, Base64 and random bytes against published vectors and
 * by encoding and decoding again. Text reaches the byte-based calls through Crypto::View or
 * ToBytes and hex literals through FromHex, while results are compared as hex strings or as whole
 * Bytes values. Bad input has to surface as CryptoError, not as an empty or shortened result. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Crypto.h"

namespace {

using engine::Bytes;
using engine::Crypto;
using engine::CryptoError;

// Takes two digits at a time in base 16, so "6bc1" gives 0x6b, 0xc1. It needs an even number of
// digits: "abc" would end in a lone digit and give 0xab, 0x0c. std::stoi throws when a pair does
// not start with a number.
Bytes FromHex(const std::string& p_hex) {
    Bytes out;
    for (std::size_t i = 0; i < p_hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

Bytes ToBytes(const std::string& p_text) {
    return Bytes(p_text.begin(), p_text.end());
}

TEST(Crypto, DigestsMatchPublishedVectors) {
    EXPECT_EQ(Crypto::ToHex(Crypto::Sha1(Crypto::View("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypto::ToHex(Crypto::Sha1(Crypto::View(""))), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Crypto::ToHex(Crypto::Md5(Crypto::View("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::ToHex(Crypto::Md5(Crypto::View(""))), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Crypto, Pbkdf2HmacSha1MatchesRfc6070) {
    struct Case {
        std::string password;
        std::string salt;
        int iterations;
        std::size_t length;
        std::string hex;
    };
    // The 25-byte case needs more than one 20-byte SHA-1 block: all of the first and 5 bytes of
    // the second. The last case passes explicit lengths 9 and 5, because a string built from the
    // bare literals would stop at the zero byte, leaving "pass" and "sa".
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypto::ToHex(Crypto::Pbkdf2HmacSha1(Crypto::View(c.password), Crypto::View(c.salt),
                                                       c.iterations, c.length)),
                  c.hex)
            << c.password << " / " << c.iterations;
    }
}

TEST(Crypto, Pbkdf2AcceptsAnEmptyPasswordAndRefusesBadParameters) {
    // 32 bytes again span two SHA-1 blocks, here with no password bytes at all.
    EXPECT_EQ(Crypto::Pbkdf2HmacSha1({}, Crypto::View("salt"), 1, 32).size(), 32u);
    // Each bad value is tried with the other parameter valid, so neither check can hide behind the
    // other.
    EXPECT_THROW(Crypto::Pbkdf2HmacSha1(Crypto::View("p"), Crypto::View("s"), 0, 32), CryptoError);
    EXPECT_THROW(Crypto::Pbkdf2HmacSha1(Crypto::View("p"), Crypto::View("s"), 1, 0), CryptoError);
}

TEST(Crypto, AesCbcMatchesNistVectorAndPadsWithPkcs7) {
    // NIST SP 800-38A, F.2.5 CBC-AES256.Encrypt, first block.
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const Bytes cipher = Crypto::AesCbcEncrypt(key, iv, plain);
    ASSERT_EQ(cipher.size(), 32u); // a whole block of padding behind a whole block of data
    // Only the first block can be held against the vector. The second is the encrypted padding,
    // which the vector does not cover.
    EXPECT_EQ(Crypto::ToHex(Bytes(cipher.begin(), cipher.begin() + 16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, cipher), plain);

    // The lengths sit on both sides of a block border. Padding adds at least one byte, so 15 bytes
    // encrypt to 16, but 16 and 17 both encrypt to 32, and 0 still gives 16.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        const Bytes data(length, 0x41);
        const Bytes encrypted = Crypto::AesCbcEncrypt(key, iv, data);
        EXPECT_EQ(encrypted.size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(Crypto::AesCbcDecrypt(key, iv, encrypted), data) << length;
    }
}

TEST(Crypto, AesCbcRefusesWrongKeysAndDamage) {
    const Bytes key(32, 7);
    const Bytes iv(16, 9);
    // The text has 19 bytes, so the ciphertext is two blocks, 32 bytes.
    const Bytes cipher = Crypto::AesCbcEncrypt(key, iv, ToBytes("some save file text"));

    Bytes otherKey = key;
    // One flipped key bit is enough to turn the decrypted padding into noise.
    otherKey[0] ^= 1;
    // 31 bytes are no longer a multiple of the block size.
    Bytes truncated(cipher.begin(), cipher.end() - 1);
    Bytes damagedLast = cipher;
    // Changing one byte of the last cipher block garbles the whole last plain block, and that is
    // where the padding lies.
    damagedLast.back() ^= 0x55;
    for (const auto& [k, data] : std::vector<std::pair<Bytes, Bytes>>{
             {otherKey, cipher}, {key, truncated}, {key, damagedLast}, {key, Bytes{}}}) {
        // A wrong key passes the padding check about once in 256 tries; these fixed inputs do not.
        EXPECT_THROW(Crypto::AesCbcDecrypt(k, iv, data), CryptoError);
    }
    // The key must have 32 bytes and the IV 16; a shorter one is refused, not filled up. The data
    // argument is just some bytes to encrypt.
    EXPECT_THROW(Crypto::AesCbcEncrypt(Bytes(16, 0), iv, cipher), CryptoError);
    EXPECT_THROW(Crypto::AesCbcEncrypt(key, Bytes(8, 0), cipher), CryptoError);
    // EXPECT_THROW cannot look at the message, so the error is caught by hand. FAIL() ends the
    // test if nothing is thrown.
    try {
        Crypto::AesCbcDecrypt(otherKey, iv, cipher);
        FAIL() << "no error";
    } catch (const CryptoError& e) {
        EXPECT_NE(std::string(e.what()).find("Crypto::AesCbcDecrypt(): bad padding"), std::string::npos)
            << e.what();
    }
}

TEST(Crypto, Base64MatchesRfc4648) {
    // The first rows run through all three remainders of length divided by three, which decide the
    // padding. The last row reaches the end of the alphabet: ff fe fd splits into the six-bit
    // values 63, 63, 59, 61, which are "//79".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Crypto::Base64Encode(Crypto::View(plain)), encoded);
        EXPECT_EQ(Crypto::Base64Decode(encoded), ToBytes(plain)) << encoded;
    }
    // Holds every byte value once. Its 256 bytes encode to 86 groups of four, 344 characters, long
    // enough to show up an encoder that breaks lines.
    const Bytes all = [] {
        Bytes b;
        for (int i = 0; i < 256; ++i) {
            b.push_back(static_cast<std::uint8_t>(i));
        }
        return b;
    }();
    const std::string text = Crypto::Base64Encode(all);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Crypto::Base64Decode(text), all);
}

TEST(Crypto, Base64DecodeRejectsDamage) {
    // "Zh==" shows the unused bits: h is 33, binary 100001, and only its top two bits belong to
    // the byte, leaving 0001. Accepting it would let "Zg==" and "Zh==" both decode to "f".
    const char* damaged[] = {
        "Zg=",        // length not a multiple of four
        "Zm9v\n",     // line break
        " Zm9v",      // leading space (the OpenSSL decoder alone would skip it)
        "Zm9vYg==\n", // trailing line break
        "Zg==Zg==",   // padding in the middle
        "Z===",       // too much padding
        "====",       // padding only
        "Zh==",       // bits below the last byte set
        "Zm9=",       // the same for one padding character
        "Zm9*",       // outside the alphabet
        "Zm-_",       // the URL-safe alphabet is another format
    };
    for (const char* text : damaged) {
        EXPECT_THROW(Crypto::Base64Decode(text), CryptoError) << '"' << text << '"';
    }
}

TEST(Crypto, RandomBytesHaveTheLengthAskedAndDiffer) {
    const Bytes a = Crypto::RandomBytes(16);
    const Bytes b = Crypto::RandomBytes(16);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b); // equal with probability 2^-128
    // Asking for nothing is allowed and gives an empty result, not an error.
    EXPECT_TRUE(Crypto::RandomBytes(0).empty());
}

} // namespace

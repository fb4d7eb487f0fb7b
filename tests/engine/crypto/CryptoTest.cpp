/*
 * Checks AES-256-ECB encryption and base64 coding against known answers. Cipher bytes go through
 * the base64 encoder and are compared with what the openssl command line tool gives for the same
 * key and text, then decrypted again. Damaged cipher text, keys of the wrong length and malformed
 * base64 exercise the refusals, which show as an invalid cipher, an empty result or no value.
 */
#include <gtest/gtest.h>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "support/OpenSslCli.h"

using namespace engine::crypto;

namespace {

const std::string kKey = "0123456789abcdef0123456789ABCDEF";

// The span borrows the string's storage, so a temporary passed here is readable only until the end
// of the full expression.
std::span<const uint8_t> bytesOf(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(Aes256Ecb, MatchesTheOpensslToolAndRoundTrips) {
    const Aes256Ecb aes(bytesOf(kKey));
    ASSERT_TRUE(aes.valid());
    for (const std::string& plain : {std::string(), std::string("a"), std::string(15, 'x'), std::string(16, 'y'),
                                    std::string(17, 'z'), std::string("스테이지 <xml/> \x01\xff", 22)}) {
        const Bytes cipher = aes.encrypt(bytesOf(plain));
        // A whole padding block follows a text that already fills its blocks: 15 bytes give 16, 16
        // give 32, and the empty text gives 16.
        EXPECT_EQ(cipher.size(), (plain.size() / 16 + 1) * 16) << "PKCS#7 always adds padding";
        const auto reference = testing_support::opensslEncrypt(kKey, plain);
        // The skip leaves the test at once, so without the tool the decryption below does not run
        // either.
        if (!reference) GTEST_SKIP() << "openssl command line tool not available";
        EXPECT_EQ(base64Encode(cipher), *reference) << "plain of " << plain.size() << " bytes";
        const auto back = aes.decrypt(cipher);
        ASSERT_TRUE(back);
        EXPECT_EQ(textOf(*back), plain);
    }
}

TEST(Aes256Ecb, RefusesBadKeysAndMalformedCipherText) {
    EXPECT_FALSE(Aes256Ecb(bytesOf("short")).valid());
    EXPECT_FALSE(Aes256Ecb(bytesOf(kKey + "!")).valid());
    EXPECT_TRUE(Aes256Ecb(bytesOf("short")).encrypt(bytesOf("x")).empty());

    const Aes256Ecb aes(bytesOf(kKey));
    Bytes cipher = aes.encrypt(bytesOf("hello"));
    EXPECT_FALSE(aes.decrypt(Bytes{}));
    EXPECT_FALSE(aes.decrypt(Bytes(cipher.begin(), cipher.end() - 1))) << "not a whole block";
    cipher.back() ^= 0x5a;  // the last block holds the padding
    // Changing one cipher byte scrambles the whole block, and its padding may still look right by
    // chance. So a result is accepted, as long as it is not the old text.
    const auto tampered = aes.decrypt(cipher);
    if (tampered) {
        EXPECT_NE(textOf(*tampered), "hello");
    }

    const Aes256Ecb other(bytesOf(std::string(32, 'k')));
    const auto wrong = other.decrypt(aes.encrypt(bytesOf("hello")));
    if (wrong) {
        EXPECT_NE(textOf(*wrong), "hello") << "a wrong key never gives the plain text back";
    }
}

TEST(Base64, EncodesAndDecodesStrictly) {
    struct Case {
        std::string plain, text;
    };
    // The last case needs its explicit length because of the leading zero byte: 00 ff fe splits
    // into 0, 15, 63, 62, which is "AP/+".
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{std::string("\0\xff\xfe", 3), "AP/+"}}) {
        EXPECT_EQ(base64Encode(bytesOf(c.plain)), c.text);
        const auto back = base64Decode(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(textOf(*back), c.plain);
    }
    for (const char* bad : {"Zg=", "Zg", "Z===", "====", "Zm9v\n", " Zm9v", "Zm-v", "Zg==Zg==", "Z=g="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}


}  // namespace

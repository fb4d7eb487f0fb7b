/*
 * Converts between bytes and Base64 text with OpenSSL's block functions, adding the checks and
 * length corrections these leave to the caller. Decoding first vets the text, then decodes whole
 * groups of four and cuts off the bytes that stand for padding.
 */
#include "engine/crypto/Base64.h"

#include <openssl/evp.h>

namespace engine::crypto {
namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// EVP_DecodeBlock skips leading/trailing white space and accepts some malformed input; check first.
bool wellFormed(std::string_view t) {
    if (t.size() % 4 != 0) return false;
    // Stops at two, so a third '=' falls to the alphabet check below and is refused.
    size_t pad = 0;
    while (pad < 2 && pad < t.size() && t[t.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i < t.size() - pad; ++i)
        if (!inAlphabet(t[i])) return false;
    return true;
}

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    // EVP_EncodeBlock also writes a terminating zero, hence the extra byte: 5 bytes need 8
    // characters plus 1.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.empty()) return std::vector<uint8_t>{};
    if (!wellFormed(text)) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The decoded length counts the padding characters as zero bytes.
    size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    // "TQ==" decodes to n = 3 with two padding characters, leaving 1 byte.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace engine::crypto

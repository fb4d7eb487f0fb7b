/*
 * Checks and repairs UTF-8 through one function that measures the well-formed sequence at a
 * position. isValidUtf8() gives up where that length is 0, while utf8String() puts in a
 * replacement character and goes on.
 */
#include "engine/crypto/Utf8.h"

namespace engine::crypto {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at i, or 0 (RFC 3629: no overlongs, no surrogates,
// nothing above U+10FFFF).
size_t sequenceLength(std::span<const uint8_t> b, size_t i) {
    const uint8_t c = b[i];
    if (c < 0x80) return 1;
    size_t len;
    // Range allowed for the second byte, narrowed below for four lead bytes: E0 and F0 would
    // otherwise admit overlong forms, ED the surrogates from U+D800, and F4 values above U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input is ill-formed; this test also keeps the reads
    // below inside the span.
    if (i + len > b.size()) return 0;
    if (b[i + 1] < lo || b[i + 1] > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (b[i + k] < 0x80 || b[i + k] > 0xBF) return 0;
    return len;
}

std::span<const uint8_t> asBytes(std::string_view t) {
    return {reinterpret_cast<const uint8_t*>(t.data()), t.size()};
}

}  // namespace

std::vector<uint8_t> utf8Bytes(std::string_view text) {
    auto b = asBytes(text);
    return {b.begin(), b.end()};
}

std::string utf8String(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = sequenceLength(bytes, i);
        if (len == 0) {
            out += kReplacement;
            // Moves on by a single byte, so a valid character right after a bad byte is kept; a
            // lone E2 82 gives two replacements.
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    auto b = asBytes(text);
    for (size_t i = 0; i < b.size();) {
        const size_t len = sequenceLength(b, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string_view stripUtf8Bom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return text.substr(3);
    return text;
}

}  // namespace engine::crypto

/*
 * Decodes, checks and repairs UTF-8, with decodeAt as the single place that judges bytes. The
 * other functions walk a text by adding the length it returns, which is at least 1 even for bad
 * input, so their loops always end.
 */
#include "engine/text/Utf8.h"

namespace engine::text {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

struct Decoded {
    char32_t codepoint;
    size_t length;  // bytes used: the sequence, or the ill-formed part
    bool wellFormed;
};

// The bytes a lead byte accepts as its first continuation (RFC 3629, table 3-7 of Unicode).
Decoded decodeAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = byte(i);
    if (c < 0x80) return {c, 1, true};
    size_t len;
    // These bounds apply to the first continuation byte only and are narrowed for four lead bytes.
    // After E0 it starts at A0 and after F0 at 90, which shuts out overlong forms; after ED it
    // stops at 9F, below U+D800, and after F4 at 8F, since F4 90 would begin at U+110000.
    uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    for (size_t k = 1; k < len; ++k) {
        // A continuation the sequence cannot take ends the ill-formed part before it.
        if (i + k >= s.size()) return {kReplacementCharacter, k, false};
        const uint8_t n = byte(i + k);
        const uint8_t min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (n < min || n > max) return {kReplacementCharacter, k, false};
        // Each continuation adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (n & 0x3F);
    }
    return {cp, len, true};
}

}  // namespace

char32_t nextCodepoint(std::string_view text, size_t& i) {
    const Decoded d = decodeAt(text, i);
    i += d.length;
    return d.codepoint;
}

void decodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) out.push_back(static_cast<uint32_t>(nextCodepoint(text, i)));
}

std::vector<uint8_t> utf8Bytes(std::string_view text) {
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    return {b, b + text.size()};
}

std::string utf8String(std::span<const uint8_t> bytes) {
    const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    // Only a first guess: a single bad byte grows to the three of kReplacement.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const Decoded d = decodeAt(s, i);
        if (d.wellFormed)
            out.append(s.substr(i, d.length));
        else
            out += kReplacement;
        i += d.length;
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        // The flag decides, not the code point, because a correctly encoded U+FFFD in the text is
        // valid.
        if (!d.wellFormed) return false;
        i += d.length;
    }
    return true;
}

std::string_view stripUtf8Bom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return text.substr(3);
    return text;
}

}  // namespace engine::text

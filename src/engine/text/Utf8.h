#pragma once
// UTF-8, the encoding of every string of the engine and the game: one strict decoder for all.
//
// Well-formed sequences follow RFC 3629: no overlong forms, no surrogates (U+D800..U+DFFF), nothing
// above U+10FFFF. Anything else decodes to U+FFFD, one replacement per maximal ill-formed subpart
// (the Unicode recommendation): a cut sequence such as E2 82 is one U+FFFD, a byte that can start
// nothing (C0, F5, a stray continuation byte) is one U+FFFD each, and a lead byte followed by a byte
// it does not accept (ED A0, an encoded surrogate) is one U+FFFD before that byte is read afresh.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `i` and moves `i` past it (past the ill-formed part, at least one
// byte, for U+FFFD). `i` must be below text.size().
char32_t nextCodepoint(std::string_view text, size_t& i);
// Every code point of a text, appended to `out` (cleared first).
void decodeUtf8(std::string_view text, std::vector<uint32_t>& out);

std::vector<uint8_t> utf8Bytes(std::string_view text);
// Bytes as UTF-8 text: well-formed sequences are kept, every ill-formed part becomes U+FFFD as
// above, so the result is always valid UTF-8.
std::string utf8String(std::span<const uint8_t> bytes);
bool isValidUtf8(std::string_view text);
// Drops a leading byte-order mark (EF BB BF), if any.
std::string_view stripUtf8Bom(std::string_view text);

}  // namespace engine::text

#pragma once
// UTF-8 helpers. Strings of the engine and the game are UTF-8 byte strings.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

std::vector<uint8_t> utf8Bytes(std::string_view text);
// Decodes bytes as UTF-8: well-formed sequences are kept, every ill-formed one becomes U+FFFD,
// so the result is always valid UTF-8.
std::string utf8String(std::span<const uint8_t> bytes);
bool isValidUtf8(std::string_view text);
// Drops a leading byte-order mark (EF BB BF), if any.
std::string_view stripUtf8Bom(std::string_view text);

}  // namespace engine::crypto

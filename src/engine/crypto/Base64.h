#pragma once
// Standard Base64 (RFC 4648 basic alphabet, with '=' padding, no line breaks).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

std::string base64Encode(std::span<const uint8_t> bytes);
// Strict: the length must be a multiple of 4, only alphabet characters, padding only at the end
// (at most two '='). Anything else gives an empty optional.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace engine::crypto

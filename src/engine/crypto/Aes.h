#pragma once
// AES-256 in ECB mode with PKCS#7 padding (OpenSSL EVP underneath).
// ECB has no initialisation vector: equal plain texts give equal cipher texts, which is what lets
// an encrypted key name be looked up by encrypting the name again.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::crypto {

using Bytes = std::vector<uint8_t>;

constexpr size_t kAes256KeySize = 32;
constexpr size_t kAesBlockSize = 16;

class Aes256Ecb {
public:
    // The key must be 32 bytes; any other length makes the cipher unusable (valid() false).
    explicit Aes256Ecb(std::span<const uint8_t> key);

    bool valid() const { return valid_; }
    // Always a whole number of blocks; an empty input gives one block of padding.
    // Empty when the cipher is not valid.
    Bytes encrypt(std::span<const uint8_t> plain) const;
    // Empty optional when the input is not a whole number of blocks, the padding is wrong or the
    // cipher is not valid.
    std::optional<Bytes> decrypt(std::span<const uint8_t> cipher) const;

private:
    uint8_t key_[kAes256KeySize] = {};
    bool valid_ = false;
};

}  // namespace engine::crypto

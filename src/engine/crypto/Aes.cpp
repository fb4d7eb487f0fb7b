/*
 * Runs AES-256-ECB through one EVP helper that serves both directions. The class copies the key
 * once and remembers whether its length fitted; encrypt() and decrypt() then open a fresh context
 * per call, so they share nothing but the constant key.
 */
#include "engine/crypto/Aes.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>

namespace engine::crypto {
namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// One pass of EVP over the whole input; false when OpenSSL refuses (bad padding on decryption).
bool runCipher(const uint8_t* key, bool encrypting, std::span<const uint8_t> in, Bytes& out) {
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key, nullptr, encrypting ? 1 : 0) != 1)
        return false;
    // The output can outgrow the input by up to a block: 16 plain bytes become 32 once padding is
    // added. The last resize cuts the buffer to what was written.
    out.resize(in.size() + kAesBlockSize);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1)
        return false;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return false;
    out.resize(static_cast<size_t>(written + tail));
    return true;
}

}  // namespace

Aes256Ecb::Aes256Ecb(std::span<const uint8_t> key) {
    if (key.size() != kAes256KeySize) return;
    std::memcpy(key_, key.data(), kAes256KeySize);
    valid_ = true;
}

Bytes Aes256Ecb::encrypt(std::span<const uint8_t> plain) const {
    Bytes out;
    // A valid cipher yields at least 16 bytes, so an empty result means failure.
    if (!valid_ || !runCipher(key_, true, plain, out)) return {};
    return out;
}

std::optional<Bytes> Aes256Ecb::decrypt(std::span<const uint8_t> cipher) const {
    if (!valid_ || cipher.empty() || cipher.size() % kAesBlockSize != 0) return std::nullopt;
    Bytes out;
    if (!runCipher(key_, false, cipher, out)) return std::nullopt;
    return out;
}

}  // namespace engine::crypto

#pragma once
// The openssl command-line tool as an independent reference for AES-256-ECB + Base64.
#include <array>
#include <cstdio>
#include <optional>
#include <string>

namespace testing_support {

inline std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Base64 of AES-256-ECB/PKCS#7 of `plain` under the 32-byte `key`, computed by `openssl enc`.
// Empty optional when the tool is not available.
inline std::optional<std::string> opensslEncrypt(const std::string& key, const std::string& plain) {
    char path[] = "/tmp/knockout-openssl-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    FILE* f = fdopen(fd, "wb");
    fwrite(plain.data(), 1, plain.size(), f);
    fclose(f);
    const std::string cmd = "openssl enc -aes-256-ecb -K " + hexOf(key) + " -nosalt -base64 -A -in " + path + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 256> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        if (pclose(p) != 0) out.clear();
    }
    std::remove(path);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace testing_support

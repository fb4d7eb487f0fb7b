/*
 * Encrypts names and values on their way into engine::Prefs and decrypts values on the way out.
 * The typed setters turn their value into text and go through SetString(); the typed getters parse
 * what GetString() returns and fall back to 0 or false. ensureKey() stands in front of each
 * encryption and decryption and fills the shared keyArray on first use.
 */
#include "services/SecurePlayerPrefs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/text/Utf8.h"
#include "engine/scene/Registry.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"

namespace game {
namespace {

// True once a key lookup was attempted, even a failed one, so the error is logged once and not at
// every access. reloadKey() resets it.
bool keyLoaded = false;

// A missing file or a missing or non-string "key" gives nullopt silently, since ensureKey() logs
// the absence; only malformed JSON is logged here.
std::optional<std::string> keyFromContent() {
    const std::string path = engine::Paths::content("config/secure-prefs.json");
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        // The last two arguments make malformed input throw and allow comments in the file.
        const engine::Json j = engine::Json::parse(in, nullptr, true, true);
        if (j.contains("key") && j["key"].is_string()) return j["key"].get<std::string>();
    } catch (const std::exception& e) {
        engine::logError("SecurePlayerPrefs: {} is not valid JSON: {}", path, e.what());
    }
    return std::nullopt;
}

std::string trimmed(const std::string& s) {
    // The range [b, e) shrinks from both ends: " 42\n" starts as 0 to 4, ends as 1 to 3 and gives
    // "42". Blank text gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

std::vector<uint8_t> SecurePlayerPrefs::keyArray;

void SecurePlayerPrefs::reloadKey() {
    keyLoaded = false;
    // Cleared first, so a failed new lookup does not leave the former key in use.
    keyArray.clear();
    ensureKey();
}

bool SecurePlayerPrefs::ensureKey() {
    if (!keyLoaded) {
        keyLoaded = true;
        std::optional<std::string> key;
        // A setting that is present wins even when its length is wrong; the content file is then
        // not consulted.
        if (engine::Settings::has("prefs-key")) key = engine::Settings::get("prefs-key");
        if (!key) key = keyFromContent();
        if (!key) {
            engine::logError("SecurePlayerPrefs: no key (setting prefs-key or content/config/secure-prefs.json)");
        } else if (key->size() != engine::crypto::kAes256KeySize) {
            // The length counts bytes, not characters: 31 ASCII letters plus one two-byte letter
            // make 33 bytes and are refused.
            engine::logError("SecurePlayerPrefs: the key must be {} bytes of UTF-8, it has {}",
                             engine::crypto::kAes256KeySize, key->size());
        } else {
            keyArray = StringToUTF8ByteArray(*key);
        }
    }
    return keyArray.size() == engine::crypto::kAes256KeySize;
}

std::string SecurePlayerPrefs::Encrypt(const std::string& toEncrypt) {
    if (!ensureKey()) return {};
    const engine::crypto::Aes256Ecb aes(keyArray);
    // Padding fills whole 16-byte blocks, so "True" (4 bytes) becomes 16 cipher bytes and 24
    // Base64 characters.
    return engine::crypto::base64Encode(aes.encrypt(StringToUTF8ByteArray(toEncrypt)));
}

std::optional<std::string> SecurePlayerPrefs::TryDecrypt(const std::string& toDecrypt) {
    if (!ensureKey()) return std::nullopt;
    const auto cipher = engine::crypto::base64Decode(toDecrypt);
    if (!cipher) return std::nullopt;
    const engine::crypto::Aes256Ecb aes(keyArray);
    const auto plain = aes.decrypt(*cipher);
    if (!plain) return std::nullopt;
    std::string text(plain->begin(), plain->end());
    // Data encrypted under another key can pass the padding check by chance; the UTF-8 test
    // rejects most of what gets through.
    if (!engine::text::isValidUtf8(text)) return std::nullopt;
    return text;
}

std::string SecurePlayerPrefs::Decrypt(const std::string& toDecrypt) { return TryDecrypt(toDecrypt).value_or(""); }

void SecurePlayerPrefs::SetString(const std::string& Key, const std::string& Value) {
    // Without this check Encrypt() would return an empty string for every name, and all entries
    // would land on the same one.
    if (!ensureKey()) {
        engine::logError("SecurePlayerPrefs: entry not written, there is no usable key");
        return;
    }
    engine::Prefs::setString(Encrypt(Key), Encrypt(Value));
}

void SecurePlayerPrefs::SetInt(const std::string& Key, int Value) { SetString(Key, std::to_string(Value)); }

void SecurePlayerPrefs::SetFloat(const std::string& Key, float Value) {
    char buffer[32];
    // to_chars ignores the locale and writes the shortest text that reads back as the same float,
    // such as "0.1" for 0.1f.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    SetString(Key, ec == std::errc() ? std::string(buffer, end) : "0");
}

void SecurePlayerPrefs::SetBool(const std::string& Key, bool Value) { SetString(Key, Value ? "True" : "False"); }

std::optional<std::string> SecurePlayerPrefs::TryGetString(const std::string& Key) {
    if (!ensureKey()) return std::nullopt;
    const std::string stored = engine::Prefs::getString(Encrypt(Key), "");
    // An encrypted empty value still holds one padding block, so empty stored text means that
    // there is no entry.
    if (stored.empty()) return std::string();
    return TryDecrypt(stored);
}

std::string SecurePlayerPrefs::GetString(const std::string& Key) {
    auto value = TryGetString(Key);
    if (!value) {
        // Without a key ensureKey() has already logged the reason, so the warning is kept for
        // entries that fail to decrypt.
        if (!keyArray.empty())
            engine::logWarn("SecurePlayerPrefs: the entry '{}' cannot be decrypted; read as missing", Key);
        return {};
    }
    return *value;
}

int SecurePlayerPrefs::GetInt(const std::string& Key) {
    const std::string t = trimmed(GetString(Key));
    int out = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // The number must fill the whole trimmed text: "12abc", "+5", an empty string and an
    // out-of-range value all read as 0.
    return (ec == std::errc() && end == t.data() + t.size()) ? out : 0;
}

float SecurePlayerPrefs::GetFloat(const std::string& Key) {
    const std::string t = trimmed(GetString(Key));
    float out = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // Infinity and NaN parse successfully, so they are turned into 0 separately.
    return (ec == std::errc() && end == t.data() + t.size() && std::isfinite(out)) ? out : 0;
}

// Case is ignored, which accepts the "True" that SetBool() writes; anything else, "1" included, is
// false.
bool SecurePlayerPrefs::GetBool(const std::string& Key) { return lowered(trimmed(GetString(Key))) == "true"; }

bool SecurePlayerPrefs::HasKey(const std::string& Key) {
    return ensureKey() && engine::Prefs::hasKey(Encrypt(Key));
}

void SecurePlayerPrefs::DeleteKey(const std::string& Key) {
    if (ensureKey()) engine::Prefs::deleteKey(Encrypt(Key));
}

void SecurePlayerPrefs::DeleteAll() { engine::Prefs::deleteAll(); }

// The setters and DeleteKey() do not call this; callers do so after their changes, as
// SecureDataManager::Save() does.
void SecurePlayerPrefs::Save() { engine::Prefs::save(); }

std::string SecurePlayerPrefs::UTF8ByteArrayToString(const std::vector<uint8_t>& bytes) {
    return engine::text::utf8String(bytes);
}

std::vector<uint8_t> SecurePlayerPrefs::StringToUTF8ByteArray(const std::string& text) {
    return engine::text::utf8Bytes(text);
}

}  // namespace game

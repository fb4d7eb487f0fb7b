#pragma once
// An encrypted layer over the preference store: the key name and the value of every entry are
// AES-256-ECB (PKCS#7) encrypted and kept as Base64 text, so neither can be read or searched for
// in the store. ECB makes the same name give the same stored key, which is what allows look-ups.
//
// The key is the setting "prefs-key", else the "key" of content/config/secure-prefs.json; it is
// read once, when the class is first used. Without a usable 32-byte key nothing is written and
// every entry reads as missing (one error line says why).
//
// A stored value that is not Base64, does not decrypt or is not UTF-8 reads as missing with one
// log line; the entry itself is left in the store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class SecurePlayerPrefs {
public:
    static std::vector<uint8_t> keyArray;

    static void SetString(const std::string& Key, const std::string& Value);
    static void SetInt(const std::string& Key, int Value);
    static void SetFloat(const std::string& Key, float Value);
    static void SetBool(const std::string& Key, bool Value);

    static std::string GetString(const std::string& Key);
    static int GetInt(const std::string& Key);
    static float GetFloat(const std::string& Key);
    static bool GetBool(const std::string& Key);

    static bool HasKey(const std::string& Key);
    static void DeleteKey(const std::string& Key);
    // Every entry of the whole preference store, plain ones included.
    static void DeleteAll();
    static void Save();

    // Base64 of the AES cipher text of the UTF-8 bytes; empty without a usable key.
    static std::string Encrypt(const std::string& toEncrypt);
    // The plain text, or the empty string when the text does not decrypt (see TryDecrypt).
    static std::string Decrypt(const std::string& toDecrypt);
    // Empty optional when the text is not Base64, the cipher or padding is wrong, or the plain
    // bytes are not UTF-8.
    static std::optional<std::string> TryDecrypt(const std::string& toDecrypt);
    // The stored string under Key without logging: "" when absent or empty, nullopt when it does
    // not decrypt.
    static std::optional<std::string> TryGetString(const std::string& Key);

    static std::string UTF8ByteArrayToString(const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> StringToUTF8ByteArray(const std::string& text);

    // Reads the key again from the settings and content (tests that change "prefs-key").
    static void reloadKey();

private:
    static bool ensureKey();
};

}  // namespace game

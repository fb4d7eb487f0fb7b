#pragma once
// One whole record kept in one encrypted preference entry (SecurePlayerPrefs), as XML text:
//
//   <?xml version="1.0" encoding="utf-8"?><EventConditions><skinChangeCount>3</skinChangeCount>...
//
// T is a plain record with public fields listed by a static reflect(engine::Reflector<T>&), in
// declaration order, and a static constexpr kRecordName naming its root element. Fields are
// 32-bit whole numbers, decimal numbers, booleans ("true"/"false") or strings.
//
// An entry that is missing reads as a new T. An entry that does not decrypt or does not parse as
// the record also reads as a new T, with one log line; the entry is left as it is.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "engine/format/XmlRecord.h"
#include "engine/scene/Registry.h"
#include "services/SecurePlayerPrefs.h"

namespace game {

template <class T>
class SecureDataManager {
public:
    T stats;
    std::string key;

    explicit SecureDataManager(const std::string& filename) : key(filename) { stats = Load(); }

    T Get() const { return stats; }

    T Load() {
        if (!SecurePlayerPrefs::HasKey(key)) return T();
        const std::optional<std::string> text = SecurePlayerPrefs::TryGetString(key);
        if (!text) {
            engine::logWarn("SecureDataManager: the entry '{}' cannot be decrypted; a new {} is used", key,
                            T::kRecordName);
            return T();
        }
        std::string error;
        if (std::optional<T> record = tryDeserialize(*text, &error)) return *record;
        engine::logWarn("SecureDataManager: the entry '{}' is not a {} ({}); a new one is used", key, T::kRecordName,
                        error);
        return T();
    }

    void Save(const T& newStats) {
        SecurePlayerPrefs::SetString(key, SerializeObject(newStats));
        SecurePlayerPrefs::Save();
    }

    static std::string SerializeObject(const T& pObject) {
        engine::XmlFields fields;
        for (const engine::FieldInfo& f : engine::structInfoOf<T>().fields)
            fields.emplace_back(f.name, textOf(f.write(&pObject)));
        return engine::writeXmlRecord(T::kRecordName, fields);
    }

    // A new T when the text is not the record (see tryDeserialize).
    static T DeserializeObject(const std::string& pXmlizedString) {
        return tryDeserialize(pXmlizedString, nullptr).value_or(T());
    }

    static std::optional<T> tryDeserialize(const std::string& text, std::string* error) {
        const auto fields = engine::readXmlRecord(text, T::kRecordName, error);
        if (!fields) return std::nullopt;
        T record{};
        const T blank{};
        engine::ReadContext ctx;
        ctx.file = std::string("record ") + T::kRecordName;
        for (const engine::FieldInfo& f : engine::structInfoOf<T>().fields) {
            const std::string* value = find(*fields, f.name);
            if (!value) continue;  // an absent field keeps its default
            std::optional<engine::Json> parsed = parseAs(f.write(&blank), *value);
            if (!parsed) {
                if (error) *error = "field " + f.name + " has the value '" + *value + "'";
                return std::nullopt;
            }
            try {
                f.read(&record, *parsed, ctx);
            } catch (const std::exception& e) {
                if (error) *error = e.what();
                return std::nullopt;
            }
        }
        return record;
    }

    static std::string UTF8ByteArrayToString(const std::vector<uint8_t>& bytes) {
        return SecurePlayerPrefs::UTF8ByteArrayToString(bytes);
    }
    static std::vector<uint8_t> StringToUTF8ByteArray(const std::string& text) {
        return SecurePlayerPrefs::StringToUTF8ByteArray(text);
    }

private:
    static std::string textOf(const engine::Json& v) {
        if (v.is_string()) return v.get<std::string>();
        if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
        return v.dump();
    }

    static const std::string* find(const engine::XmlFields& fields, const std::string& name) {
        for (const auto& [n, v] : fields)
            if (n == name) return &v;
        return nullptr;
    }

    // The text as a value of the same JSON kind as the field's default.
    static std::optional<engine::Json> parseAs(const engine::Json& kind, const std::string& text) {
        if (kind.is_string()) return engine::Json(text);
        if (kind.is_boolean()) {
            if (text == "true" || text == "1") return engine::Json(true);
            if (text == "false" || text == "0") return engine::Json(false);
            return std::nullopt;
        }
        const std::string t = trimmed(text);
        const char* b = t.data();
        const char* e = t.data() + t.size();
        if (kind.is_number_integer()) {
            int32_t n = 0;  // whole-number fields are 32-bit
            auto [end, ec] = std::from_chars(b, e, n);
            if (ec != std::errc() || end != e || t.empty()) return std::nullopt;
            return engine::Json(n);
        }
        if (kind.is_number()) {
            double d = 0;
            auto [end, ec] = std::from_chars(b, e, d);
            if (ec != std::errc() || end != e || t.empty() || !std::isfinite(d)) return std::nullopt;
            return engine::Json(d);
        }
        return std::nullopt;
    }

    static std::string trimmed(const std::string& s) {
        const char* ws = " \t\r\n";
        const size_t b = s.find_first_not_of(ws);
        if (b == std::string::npos) return {};
        return s.substr(b, s.find_last_not_of(ws) - b + 1);
    }
};

}  // namespace game

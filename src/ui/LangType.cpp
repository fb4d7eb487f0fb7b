/*
 * Finds the SystemLanguage for a device language code by comparing its first two letters with a
 * fixed table. systemLanguage asks the device on every call and keeps no result; GxLocalization
 * compares that result with its own list of supported languages.
 */
#include "ui/LangType.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/device/Device.h"

namespace game {

SystemLanguage systemLanguageFromCode(const std::string& code) {
    // Several codes may share one value: "no" and "nb" both give Norwegian, and "sh", "sr" and
    // "hr" all give SerboCroatian. Entries must be two lower-case letters, since the input is
    // brought to that form before the comparison and any other spelling would never match.
    static const std::pair<const char*, SystemLanguage> kCodes[] = {
        {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},      {"eu", SystemLanguage::Basque},
        {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
        {"zh", SystemLanguage::Chinese},   {"cs", SystemLanguage::Czech},       {"da", SystemLanguage::Danish},
        {"nl", SystemLanguage::Dutch},     {"en", SystemLanguage::English},     {"et", SystemLanguage::Estonian},
        {"fo", SystemLanguage::Faroese},   {"fi", SystemLanguage::Finnish},     {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},       {"he", SystemLanguage::Hebrew},
        {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},   {"id", SystemLanguage::Indonesian},
        {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},    {"ko", SystemLanguage::Korean},
        {"lv", SystemLanguage::Latvian},   {"lt", SystemLanguage::Lithuanian},  {"no", SystemLanguage::Norwegian},
        {"nb", SystemLanguage::Norwegian}, {"pl", SystemLanguage::Polish},      {"pt", SystemLanguage::Portuguese},
        {"ro", SystemLanguage::Romanian},  {"ru", SystemLanguage::Russian},     {"sh", SystemLanguage::SerboCroatian},
        {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
        {"sk", SystemLanguage::Slovak},    {"sl", SystemLanguage::Slovenian},   {"es", SystemLanguage::Spanish},
        {"sv", SystemLanguage::Swedish},   {"th", SystemLanguage::Thai},        {"tr", SystemLanguage::Turkish},
        {"uk", SystemLanguage::Ukrainian}, {"vi", SystemLanguage::Vietnamese},
    };
    // Cuts off region and script, so "zh-Hant" and "zh_CN" both become "zh". An empty code is
    // allowed: substr then returns an empty string, which matches no entry.
    std::string lower = code.substr(0, 2);
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [c, lang] : kCodes)
        if (lower == c) return lang;
    // Unknown is not in the default langType list, so getCurLanguage then falls back to English.
    return SystemLanguage::Unknown;
}

SystemLanguage systemLanguage() { return systemLanguageFromCode(engine::Device::systemLanguage()); }

}  // namespace game

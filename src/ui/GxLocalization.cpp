/*
 * Answers text look-ups by turning the device language into a column name and reading that column
 * from a named table. The tables are empty until _initialize has run, so look-ups before it find
 * no text. Nothing about the language is kept between calls: setText resolves it once for all
 * labels under a root, getCurLanguageString once per text.
 */
#include "ui/GxLocalization.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/Prefs.h"
#include "ui/GxLocalizeText.h"

namespace game {

KNOCKOUT_COMPONENT(GxLocalization);

void GxLocalization::_initialize() {
    // Replaces the rows of each set, so row pointers taken from findRow before a reload must not
    // be used after it.
    for (LangDataSet& set : langData) set.data = GxCSVReader::Read(set.filename);
}

SystemLanguage GxLocalization::getCurLanguage() const {
    const SystemLanguage device = systemLanguage();
    for (const LangType& t : langType)
        if (t.sysLang == device) return t.sysLang;
    // Kept across calls, so a language code is reported once and not at every look-up.
    static std::set<std::string> told;
    if (const std::string code = engine::Device::systemLanguage(); told.insert(code).second)
        engine::logWarn("GxLocalization: no texts for the language \"{}\"; using English", code);
    // Relies on langType listing English; without that entry getLangTypeID would return an empty
    // id.
    return SystemLanguage::English;
}

void GxLocalization::setCurLanguage(SystemLanguage newLang) {
    engine::Prefs::setInt("lang", static_cast<int>(newLang));
}

std::string GxLocalization::getLangTypeID(SystemLanguage sysLang) const {
    for (const LangType& t : langType)
        if (t.sysLang == sysLang) return t.langID;
    return {};
}

std::string GxLocalization::getCurLangTypeID() const { return getLangTypeID(getCurLanguage()); }

const LangDataSet* GxLocalization::getLangData(const std::string& setname) const {
    for (const LangDataSet& set : langData)
        if (set.filename == setname) return &set;
    return nullptr;
}

void GxLocalization::setText(const std::string& setname, engine::GameObject* root) const {
    const std::string langID = getLangTypeID(getCurLanguage());
    const LangDataSet* set = getLangData(setname);
    if (!set || !root) return;
    for (GxLocalizeText* label : root->getComponentsInChildren<GxLocalizeText>(true)) {
        // A missing id or column leaves the label's present text as it is.
        if (auto text = set->getString(label->id, langID)) label->setLabel(*text);
    }
}

std::optional<std::string> GxLocalization::getCurLanguageString(const std::string& setname, const std::string& id) const {
    const LangDataSet* set = getLangData(setname);
    if (!set) {
        engine::logWarn("GxLocalization: no table set '{}'", setname);
        return std::nullopt;
    }
    return set->getString(id, getCurLangTypeID());
}

}  // namespace game

#pragma once
// The localisation service: the supported languages, the tables, and the look-ups. A persistent
// singleton (GxLocalization::instance). The language is chosen afresh at every look-up from the
// device language, English when the device language has no entry.
//
//   GxLocalization::instance->_initialize();                 // once, by the loading panel
//   GxLocalization::instance->setText("lang", uiRoot);       // fills every GxLocalizeText below
//   GxLocalization::instance->getCurLanguageString("lang", "stage");
#include <optional>
#include <string>
#include <vector>

#include "flow/GxSingleton.h"
#include "ui/LangDataSet.h"
#include "ui/LangType.h"

namespace engine {
class GameObject;
}

namespace game {

class GxLocalization : public GxSingletonDontDestroy<GxLocalization> {
public:
    std::vector<LangType> langType = {{"en", SystemLanguage::English}, {"ko", SystemLanguage::Korean}};
    std::vector<LangDataSet> langData = {LangDataSet{"lang", {}}};

    static void reflect(engine::Reflector<GxLocalization>& r) {
        r.field("langType", &GxLocalization::langType).field("langData", &GxLocalization::langData);
    }

    void _initialize();
    SystemLanguage getCurLanguage() const;
    void setCurLanguage(SystemLanguage newLang);
    std::string getLangTypeID(SystemLanguage sysLang) const;
    std::string getCurLangTypeID() const;
    const LangDataSet* getLangData(const std::string& setname) const;
    void setText(const std::string& setname, engine::GameObject* root) const;
    // None for an unknown set or id (callers show it as an empty text).
    std::optional<std::string> getCurLanguageString(const std::string& setname, const std::string& id) const;
};

}  // namespace game

/*
 * Checks that translated texts are found by table, id and device language, and that labels in a
 * scene are filled with them. The fixture gives the component a small table in memory and maps two
 * language codes to languages. A lookup turns the device language into a column name, then
 * searches the table for the id. setText does this for the marked labels below a root, so the
 * tests change the device language and then look up or fill again.
 */
#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Prefs.h"
#include "engine/widgets/Text.h"
#include "support/TempDir.h"
#include "ui/GxLocalization.h"
#include "ui/GxLocalizeText.h"

using namespace engine;
using game::GxLocalization;
using game::GxLocalizeText;
using game::SystemLanguage;

namespace {

struct GxLocalizationTest : ::testing::Test {
    void SetUp() override {
        dir.useAsDataDir();
        // Clears the shared instance first, so that one left by an earlier test cannot stand in
        // for the new component.
        GxLocalization::instance.reset();
        loc = scene.createObject("Localization")->addComponent<GxLocalization>();
        loc->langType = {{"ko", SystemLanguage::Korean}, {"en", SystemLanguage::English}};
        // The second stage row tests which duplicate wins, and the numeric row holds cells that
        // the parser turns into integers.
        loc->langData = {game::LangDataSet{"lang", game::GxCSVReader::Parse(
                                                       "id,en,ko\nstage,STAGE,스테이지\nlevel,LV,레벨\n"
                                                       "stage,SECOND,두번째\nnumeric,12,12\n")}};
    }
    void TearDown() override {
        Device::setLanguageOverride("en");
        // The instance is let go while the scene still exists, since members are destroyed after
        // TearDown.
        GxLocalization::instance.reset();
        Prefs::reset();
    }
    Text* label(GameObject* parent, const std::string& name, const std::string& id, const std::string& initial) {
        GameObject* o = scene.createObject(name, parent);
        Text* t = o->addComponent<Text>();
        t->text = initial;
        o->addComponent<GxLocalizeText>()->id = id;
        return t;
    }

    // Declared before the scene and so destroyed after it: the folder outlasts the objects that
    // may use it.
    testing_support::TempDir dir;
    Scene scene;
    GxLocalization* loc = nullptr;
};

TEST_F(GxLocalizationTest, TheDeviceLanguagePicksTheColumnWithEnglishAsFallback) {
    struct Case {
        const char* device;
        SystemLanguage chosen;
        const char* text;
    };
    // fr and ja have no entry in langType, so both end at English.
    for (const Case& c : {Case{"ko", SystemLanguage::Korean, "스테이지"}, Case{"en", SystemLanguage::English, "STAGE"},
                          Case{"fr", SystemLanguage::English, "STAGE"}, Case{"ja", SystemLanguage::English, "STAGE"}}) {
        Device::setLanguageOverride(c.device);
        EXPECT_EQ(loc->getCurLanguage(), c.chosen) << c.device;
        EXPECT_EQ(loc->getCurLanguageString("lang", "stage"), std::optional<std::string>(c.text)) << c.device;
    }
    // setCurLanguage stores these numbers in the preferences, so renumbering the enum would change
    // what a saved value means.
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(static_cast<int>(SystemLanguage::Korean), 23);
}

TEST_F(GxLocalizationTest, LookUpsUseTheFirstRowAndExactNames) {
    const game::LangDataSet* set = loc->getLangData("lang");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getString("stage", "en"), std::optional<std::string>("STAGE")) << "the first of two rows wins";
    EXPECT_FALSE(set->getString("missing", "en"));
    EXPECT_FALSE(set->getString("stage", "fr")) << "no such column";
    EXPECT_EQ(loc->getLangData("Lang"), nullptr);
    EXPECT_FALSE(loc->getCurLanguageString("other", "stage"));
    EXPECT_EQ(loc->getLangTypeID(SystemLanguage::Korean), "ko");
    EXPECT_EQ(loc->getLangTypeID(SystemLanguage::French), "");
    // The cell was parsed as the integer 12 and has to come back as text.
    EXPECT_EQ(set->getString("numeric", "en"), std::optional<std::string>("12"));
}

TEST_F(GxLocalizationTest, SetTextFillsEveryMarkedLabelBelowTheRootInactiveOnesIncluded) {
    Device::setLanguageOverride("ko");
    GameObject* root = scene.createObject("UI");
    GameObject* panel = scene.createObject("Panel", root);
    panel->setActive(false);
    Text* a = label(root, "A", "stage", "design");
    Text* b = label(panel, "B", "level", "design");
    Text* c = label(root, "C", "nothing", "kept");
    // Has a valid id but no parent, which shows that the fill stays below the given root.
    Text* outside = label(nullptr, "Outside", "stage", "outside");
    loc->setText("lang", root);
    EXPECT_EQ(a->text, "스테이지");
    EXPECT_EQ(b->text, "레벨") << "inactive labels are filled too";
    EXPECT_EQ(c->text, "kept") << "an unknown id keeps the designed text";
    EXPECT_EQ(outside->text, "outside");

    Device::setLanguageOverride("de");
    loc->setText("lang", root);
    EXPECT_EQ(a->text, "STAGE") << "the language is chosen afresh at every fill";
    // An unknown table must leave the labels as they were, not blank them.
    loc->setText("nope", root);
    EXPECT_EQ(a->text, "STAGE");
    // A null root has to be accepted; the test passes if the call returns.
    loc->setText("lang", nullptr);
}

TEST_F(GxLocalizationTest, InitializeLoadsTheShippedTablesAndTheLanguageCanBeStored) {
    // The sets start with a name and no rows. _initialize loads by that name, and the set without
    // a table stays empty but keeps its place in the list.
    loc->langData = {game::LangDataSet{"lang", {}}, game::LangDataSet{"absent_table", {}}};
    loc->_initialize();
    EXPECT_GT(loc->langData[0].data.size(), 20u);
    EXPECT_TRUE(loc->langData[1].data.empty());
    Device::setLanguageOverride("ko");
    EXPECT_EQ(loc->getCurLanguageString("lang", "start"), std::optional<std::string>("터치하여 시작"));
    loc->setCurLanguage(SystemLanguage::Korean);
    // 23 is the enum value of Korean, not its position in langType.
    EXPECT_EQ(Prefs::getInt("lang"), 23);
    Device::setLanguageOverride("en");
    EXPECT_EQ(loc->getCurLanguage(), SystemLanguage::English) << "the stored language is not read back";
}

}  // namespace

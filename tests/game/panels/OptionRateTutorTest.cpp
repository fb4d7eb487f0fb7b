// The options, rating and tutorial panels through their real layouts on a canvas, with the real
// progress store (SQLite in a temporary folder), sound and vibration services and localisation.
// Buttons are pressed with finger taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Prefs.h"
#include "engine/time/Clock.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiSystem.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "flow/BotPanelTactics.h"
#include "flow/DataManager.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"
#include "ui/PanelOption.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/UIManager.h"

namespace {

using engine::Button;
using engine::GameObject;
using Action = game::BotPanelTactics::Action;

// The manager finds its panels by path, so the root names inside the three templates have to match
// PanelTutor, PanelRate and PanelOption. A renamed root would be caught by the checks in buildUi.
const char* kUi = R"({ "objects": [
  { "name": "Canvas",
    "components": [ { "type": "RectTransform" }, { "type": "Canvas" },
                    { "type": "UIManager", "textRoot": "#Canvas", "panelTutor": "#Canvas/PanelTutor",
                      "panelRate": "#Canvas/PanelRate", "panelOption": "#Canvas/PanelOption" } ],
    "children": [
      { "template": "templates/ui/panel_tutor" },
      { "template": "templates/ui/panel_rate" },
      { "template": "templates/ui/panel_option" } ] }
] })";

// Builds a new scene for each test in a fixed order: device settings, cleared instances, stored
// data, services, and then the panels that use them. The helpers press widgets, advance time and
// read back what is visible.
class SmallPanelsTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        engine::Screen::reset();
        engine::Random::seed(3);
        engine::Device::setPlatform(engine::RuntimePlatform::LinuxDesktop);
        engine::Device::setLanguageOverride(language());
        // Collects the links instead of opening them. The lambda holds this fixture's address, so
        // TearDown must remove it before the fixture is destroyed.
        engine::Device::setOpenURLHandler([this](const std::string& url) { opened.push_back(url); });
        // The instances are static and may still refer to the previous test's scene.
        resetInstances();
        scene.makeCurrent();
        data = scene.createObject("Data")->addComponent<game::DataManager>();
        data->init();
        for (const char* name : {"templates/services/localization", "templates/feedback/sound_manager",
                                 "templates/feedback/vib_manager"})
            spawn(name);
        // The tables must be loaded before the canvas is built, because the labels are filled
        // then, including those in panels that are still closed.
        game::GxLocalization::instance->_initialize();
        buildUi();
        pump(2);
    }

    void TearDown() override {
        engine::Device::setOpenURLHandler(nullptr);
        engine::Device::setLanguageOverride("");
        engine::Device::setPlatform(engine::RuntimePlatform::LinuxDesktop);
        resetInstances();
    }

    // Called from SetUp, when the object is fully constructed, so a derived fixture's override
    // takes effect. A call from the constructor would reach this version.
    virtual std::string language() const { return "en"; }

    static void resetInstances() {
        game::DataManager::instance.reset();
        game::GxLocalization::instance.reset();
        game::SoundManager::instance.reset();
        game::VibManager::instance.reset();
        game::UIManager::instance.reset();
    }

    // Creates an object from a named template at the origin and without rotation. If the template
    // cannot be loaded, the reason appears in the failure text.
    void spawn(const std::string& name) {
        std::string error;
        GameObject* proto = engine::TemplateStore::get(name, &error);
        ASSERT_NE(proto, nullptr) << error;
        scene.instantiate(*proto, engine::Vector3(0.0f), engine::Quaternion(1, 0, 0, 0));
    }

    void buildUi() {
        std::string error;
        auto proto = engine::TemplateLoader::build(engine::TemplateLoader::parse(kUi, "small_panels.json"), "small_panels.json", true, error);
        ASSERT_TRUE(proto) << error;
        scene.instantiateChildren(*proto->root);
        ui = game::UIManager::instance.get();
        ASSERT_NE(ui, nullptr);
        option = ui->panelOption.get();
        rate = ui->panelRate.get();
        tutor = ui->panelTutor.get();
        // A fatal failure during SetUp keeps the test body from running, so the tests may use
        // these pointers without checking them.
        ASSERT_TRUE(option && rate && tutor);
    }

    void pump(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one: 3.2 s gives 192 frames.
    void pumpSeconds(double s) { pump(static_cast<int>(s * 60.0 + 0.5)); }

    void tap(engine::Component* widget) {
        ASSERT_NE(widget, nullptr);
        // Touches the middle of the widget, so the press goes through the input system and a
        // hidden or covered button would not react as expected.
        finger.tap(widget->gameObject()->getComponent<engine::RectTransform>()->worldCenter());
        pump(2);
    }
    // Takes a position instead of a widget, for pages that close at a touch anywhere.
    void tapScreenAt(float x, float y) {
        finger.tap(engine::Vector2(x, y));
        pump(2);
    }
    // Gives null both when the path does not exist and when the object there lacks the component.
    template <class C> C* part(engine::Component* panel, const std::string& path) const {
        GameObject* o = panel->gameObject()->findChild(path);
        return o ? o->getComponent<C>() : nullptr;
    }
    std::string text(engine::Component* panel, const std::string& path) const {
        auto* t = part<engine::Text>(panel, path);
        // A wrong path yields a readable marker, so a comparison fails with the path in its
        // message instead of crashing.
        return t ? t->getText() : "<missing " + path + ">";
    }
    // Looks at the whole chain of parents: an active button in a closed panel is not shown, and
    // neither is null.
    static bool shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    static bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }
    // The pages on show, by index.
    std::vector<int> pagesShown() const {
        std::vector<int> out;
        for (size_t i = 0; i < tutor->tutor.size(); ++i)
            if (shown(tutor->tutor[i].get())) out.push_back(static_cast<int>(i));
        return out;
    }
    void openTutor(int page) {
        // The page must be chosen before panelOpen, which shows the page at this index.
        tutor->tutorIndex = page;
        tutor->panelOpen();
        pump(1);
    }
    engine::RecordingAudioBackend& audio() { return *scene.system<engine::AudioSystem>().recorder(); }
    // Keeps overwriting the result, so the latest play wins. -1 means the clip never played, which
    // differs from a play at volume 0.
    float lastVolumeOf(const std::string& clip) {
        float v = -1;
        for (const auto& r : audio().records())
            if (r.clip == clip) v = r.volume;
        return v;
    }

    // Members are initialised from top to bottom and destroyed in reverse. The services therefore
    // outlive the scene, and the scene exists before the input reference and the finger that
    // depend on it.
    testing_support::PlatformServicesScope services;
    engine::Scene scene;
    engine::InputSystem& input = scene.system<engine::InputSystem>();
    engine::VirtualFinger finger{input};
    std::vector<std::string> opened;
    game::DataManager* data = nullptr;
    game::UIManager* ui = nullptr;
    game::PanelOption* option = nullptr;
    game::PanelRate* rate = nullptr;
    game::PanelTutor* tutor = nullptr;
};

// ---- options -------------------------------------------------------------------------------------

TEST_F(SmallPanelsTest, TheSwitchesAreStoredAndAppliedAtOnceAndASecondPressRestoresThem) {
    // Volume 1 makes the recorded volume equal to that of the effects channel, so 0 and 1 can be
    // expected below.
    const game::SoundInfo click{engine::SoundLibrary::find("ui_click"), 1.0f};
    ASSERT_TRUE(click.snd);
    ui->openOptions();
    pump(1);
    ASSERT_TRUE(shown(option));
    auto* soundImg = part<engine::Image>(option, "Window/Sound");
    auto* hapticImg = part<engine::Image>(option, "Window/Haptic");
    EXPECT_EQ(soundImg->getColor(), game::PanelOption::onColor) << "a new player has both switches on";
    EXPECT_EQ(hapticImg->getColor(), game::PanelOption::onColor);

    // Sound off: stored, grey, and the effects play silently.
    tap(part<Button>(option, "Window/Sound"));
    // The default is the opposite of the expected value, so a setting that was never written would
    // fail here.
    EXPECT_FALSE(engine::Prefs::getBool("sound", true));
    EXPECT_EQ(soundImg->getColor(), game::PanelOption::offColor);
    EXPECT_FLOAT_EQ(game::SoundManager::instance->audioFx->getVolume(), 0.0f);
    game::SoundManager::instance->playOneShot(click);
    // A muted clip is still played and recorded, at volume 0. If the play were skipped,
    // lastVolumeOf would find an older record or return -1.
    EXPECT_FLOAT_EQ(lastVolumeOf("ui_click"), 0.0f) << "sound off mutes the effects";
    EXPECT_EQ(hapticImg->getColor(), game::PanelOption::onColor) << "the other switch is untouched";

    // Vibration off: stored, grey, and VibManager stops vibrating.
    const int vibrationsBefore = engine::Device::vibrationCount();
    tap(part<Button>(option, "Window/Haptic"));
    EXPECT_FALSE(engine::Prefs::getBool("haptic", true));
    EXPECT_EQ(hapticImg->getColor(), game::PanelOption::offColor);
    EXPECT_FALSE(game::VibManager::instance->isOn);
    game::VibManager::instance->vibShort();
    game::VibManager::instance->vibLong();
    EXPECT_EQ(engine::Device::vibrationCount(), vibrationsBefore);

    // The second press of each restores setting, picture and effect.
    tap(part<Button>(option, "Window/Sound"));
    tap(part<Button>(option, "Window/Haptic"));
    EXPECT_TRUE(engine::Prefs::getBool("sound", false));
    EXPECT_TRUE(engine::Prefs::getBool("haptic", false));
    EXPECT_EQ(soundImg->getColor(), game::PanelOption::onColor);
    EXPECT_EQ(hapticImg->getColor(), game::PanelOption::onColor);
    EXPECT_FLOAT_EQ(game::SoundManager::instance->audioFx->getVolume(), 1.0f);
    game::SoundManager::instance->playOneShot(click);
    EXPECT_FLOAT_EQ(lastVolumeOf("ui_click"), 1.0f);
    game::VibManager::instance->vibShort();
    // One more than the count taken before both switches were pressed, so the presses themselves
    // may not vibrate.
    EXPECT_EQ(engine::Device::vibrationCount(), vibrationsBefore + 1);

    tap(part<Button>(option, "Window/Close"));
    EXPECT_FALSE(shown(option));
}

TEST_F(SmallPanelsTest, OpeningTheOptionsShowsAndAppliesWhatIsStored) {
    // Written straight to the preferences, without the switches, so the colours and the silence
    // below must come from opening the panel.
    engine::Prefs::setBool("sound", false);
    engine::Prefs::setBool("haptic", false);
    ui->openOptions();
    pump(1);
    EXPECT_EQ(part<engine::Image>(option, "Window/Sound")->getColor(), game::PanelOption::offColor);
    EXPECT_EQ(part<engine::Image>(option, "Window/Haptic")->getColor(), game::PanelOption::offColor);
    EXPECT_FLOAT_EQ(game::SoundManager::instance->audioFx->getVolume(), 0.0f);
    EXPECT_FALSE(game::VibManager::instance->isOn);
    EXPECT_EQ(text(option, "Window/Title"), "OPTION");
    EXPECT_EQ(text(option, "Window/HapticLabel"), "VIBRATION");
    EXPECT_EQ(game::BotPanelTactics::onOption(scene).action, Action::Tap) << "the bot closes it";
}

// ---- rating --------------------------------------------------------------------------------------

TEST_F(SmallPanelsTest, TheRatingPromptWaitsItsTermAndShowsItsWindowAfterOneSecond) {
    ASSERT_FLOAT_EQ(rate->showTerm, 3.0f);
    EXPECT_FALSE(rate->openPanel(false)) << "the term runs from the creation of the panel";
    EXPECT_FALSE(shown(rate));
    // 3.2 s passes the term of 3 s, which has been running since SetUp built the panel.
    pumpSeconds(3.2);
    ASSERT_TRUE(rate->openPanel(false));
    EXPECT_TRUE(shown(rate));
    EXPECT_FALSE(shown(rate->mainWindow.get())) << "hidden for the first second";
    // The bot has to wait as well, since there is no button to press while the window is hidden.
    EXPECT_EQ(game::BotPanelTactics::onRate(scene).action, Action::Wait);
    pumpSeconds(0.9);
    EXPECT_FALSE(shown(rate->mainWindow.get()));
    // 0.9 s and 0.2 s make 1.1 s, just past the one-second wait.
    pumpSeconds(0.2);
    EXPECT_TRUE(shown(rate->mainWindow.get()));
    pump(2);
    EXPECT_TRUE(rate->ani->currentStateIs("Base Layer.Scale")) << "the window scales in";
    EXPECT_EQ(text(rate, "Window/Title"), "Enjoying the game? Please rate it!");

    // "Later" at game time T: not before T + 3, forced at any time, and not stored.
    tap(part<Button>(rate, "Window/Later"));
    EXPECT_FALSE(shown(rate));
    const double postponedAt = engine::Time::time();
    // The key is absent, not merely false: postponing writes nothing that could later count as a
    // rating.
    EXPECT_FALSE(engine::Prefs::hasKey(game::PanelRate::keyIsRate));
    // 2.9 s is just short of the term, and the next 0.2 s brings it to 3.1 s. The refused attempt
    // in between must not restart the term, or the panel would still refuse then.
    pumpSeconds(2.9);
    EXPECT_FALSE(rate->openPanel(false)) << "at +" << engine::Time::time() - postponedAt;
    EXPECT_FALSE(rate->isShowTime());
    pumpSeconds(0.2);
    EXPECT_TRUE(rate->isShowTime());
    EXPECT_TRUE(rate->openPanel(false)) << "postponing keeps it offerable";
    tap(part<Button>(rate, "Window/Later"));
    EXPECT_TRUE(rate->openPanel(true)) << "forced: no delay";
    EXPECT_FALSE(shown(rate->mainWindow.get())) << "but still the one-second wait for the window";
    // Neither postponing nor opening the prompt may visit the store.
    EXPECT_TRUE(opened.empty());
}

TEST_F(SmallPanelsTest, ThePromptsTermRunsFromTheCreationOfThePanel) {
    // Makes the first panel old enough for its term to be over before the second one is created.
    pumpSeconds(10);
    std::string error;
    GameObject* proto = engine::TemplateStore::get("templates/ui/panel_rate", &error);
    ASSERT_NE(proto, nullptr) << error;
    auto* late = scene.instantiate(*proto, engine::Vector3(0.0f), engine::Quaternion(1, 0, 0, 0))->getComponent<game::PanelRate>();
    // The tolerance of 0.02 s is a little more than one frame of about 0.0167 s.
    EXPECT_NEAR(late->lastShow, engine::Time::time(), 0.02);
    EXPECT_FALSE(late->openPanel(false)) << "created just now";
    // The older panel may open while the newer one may not, so the term belongs to the panel and
    // is not shared.
    EXPECT_TRUE(rate->openPanel(false)) << "created ten seconds ago";
    pumpSeconds(3.1);
    EXPECT_TRUE(late->openPanel(false));
}

TEST_F(SmallPanelsTest, RatingOpensTheStorePageStoresIsrateAndNeverOpensAgain) {
    ASSERT_TRUE(rate->openPanel(true));
    // The Rate button sits in the window, which appears after one second, so a press before that
    // would miss it.
    pumpSeconds(1.2);
    ASSERT_EQ(game::BotPanelTactics::onRate(scene).action, Action::Tap);
    tap(part<Button>(rate, "Window/Rate"));
    EXPECT_FALSE(shown(rate));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.knockoutrun.game");
    EXPECT_TRUE(engine::Prefs::getBool(game::PanelRate::keyIsRate, false));
    EXPECT_TRUE(rate->isRate());
    // Longer than the 3 s term, so the refusal below comes from the stored rating and not from the
    // delay.
    pumpSeconds(5);
    EXPECT_FALSE(rate->openPanel(true)) << "rated: not even forced";
    EXPECT_FALSE(rate->openPanel(false));
    EXPECT_FALSE(shown(rate));
}

TEST_F(SmallPanelsTest, OnlyWebAddressesAreOpenedButThePlayerStillCountsAsRated) {
    struct Case {
        std::string url;
        bool opens;
    } cases[] = {
        {"https://example.com/app", true},
        {"HTTP://example.com/app", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=com.knockoutrun.game", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.url + "\"");
        // The previous case left the player rated, and a rated player is refused even when forced,
        // so the key has to go first.
        engine::Prefs::deleteKey(game::PanelRate::keyIsRate);
        opened.clear();
        rate->storePageUrl = c.url;
        ASSERT_TRUE(rate->openPanel(true));
        pumpSeconds(1.2);
        tap(part<Button>(rate, "Window/Rate"));
        // The list was emptied for this case, so its size tells whether this very address was
        // opened.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_TRUE(rate->isRate()) << "the player asked for the store";
        EXPECT_FALSE(shown(rate));
    }
}

TEST_F(SmallPanelsTest, OnAndroidTheRateButtonAsksForTheMarketLink) {
    // The link depends on the platform at the time of the call, so the same panel gives the market
    // link here and its own web address after the switch back.
    engine::Device::setPlatform(engine::RuntimePlatform::Android);
    EXPECT_EQ(rate->storeLink(), "market://details?id=com.knockoutrun.game");
    engine::Device::setPlatform(engine::RuntimePlatform::LinuxDesktop);
    EXPECT_EQ(rate->storeLink(), rate->storePageUrl);
}

// ---- tutorial ------------------------------------------------------------------------------------

TEST_F(SmallPanelsTest, TheFirstTwoPagesCloseAfterThreeSecondsTheOthersWaitForATouch) {
    // Pages 0 and 1 close by themselves, while 2 and 3 stay until touched.
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Sounds pile up in the recorder over the loop, so the count is compared with its value
        // before this opening.
        const size_t opens = audio().countOf("ui_open");
        openTutor(page);
        EXPECT_TRUE(shown(tutor));
        EXPECT_EQ(pagesShown(), std::vector<int>{page});
        EXPECT_EQ(audio().countOf("ui_open"), opens + 1);
        EXPECT_EQ(text(tutor, "Level"), "LV 0") << "the level word, a space and 0";
        // 2.8 s is just short of the three seconds, and the 0.4 s after it brings the total to 3.2
        // s.
        pumpSeconds(2.8);
        EXPECT_TRUE(shown(tutor));
        pumpSeconds(0.4);
        if (page < 2) {
            EXPECT_FALSE(shown(tutor)) << "closed by itself";
            EXPECT_EQ(game::BotPanelTactics::onTutor(scene).action, Action::None);
        } else {
            // More than 13 s after opening, a page that closed by itself, even late, would have
            // been noticed.
            pumpSeconds(10);
            EXPECT_TRUE(shown(tutor)) << "waits for a touch";
            EXPECT_EQ(game::BotPanelTactics::onTutor(scene).action, Action::Tap);
            // A touch anywhere, here near the bottom of the screen, closes it.
            tapScreenAt(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.9f);
            EXPECT_FALSE(shown(tutor));
        }
        // Holds for both ways of closing: no page may stay active inside the closed panel.
        EXPECT_TRUE(pagesShown().empty());
    }
}

TEST_F(SmallPanelsTest, TheSelfClosingPagesLetTouchesThroughToThePlayArea) {
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        openTutor(page);
        const engine::Vector2 middle(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
        // Pages 0 and 1 must not catch the touch, because the player is meant to use the play area
        // while they are visible. Pages 2 and 3 have to catch it in order to close.
        EXPECT_EQ(engine::EventSystem::isPointerOverUI(middle), page >= 2);
        // Closed by hand so that the next page starts from a closed panel, without waiting for the
        // timer or a touch.
        tutor->panelClose();
        pump(1);
    }
}

TEST_F(SmallPanelsTest, AnotherPageCancelsTheAutomaticCloseOfTheFirst) {
    openTutor(0);
    // Leaves about one second of page 0's three. If that timer survived the change of page, it
    // would close page 2 within the five seconds that follow.
    pumpSeconds(2);
    openTutor(2);
    pumpSeconds(5);
    EXPECT_TRUE(shown(tutor));
    // Page 0 must also be hidden, not merely covered by page 2.
    EXPECT_EQ(pagesShown(), std::vector<int>{2});
}

// Runs the same setup with Korean as the device language, which is in force before the tables are
// loaded and the labels filled.
class SmallPanelsKoreanTest : public SmallPanelsTest {
protected:
    std::string language() const override { return "ko"; }
};

TEST_F(SmallPanelsKoreanTest, PagesAndPanelsReadTheKoreanTexts) {
    const std::pair<int, const char*> pages[] = {
        {0, "드래그하여 달리기"}, {1, "손을 떼면 공격"}, {2, "길게 눌러 강한 공격 모으기"}, {3, "황금 상자를 쳐서 여세요"}};
    for (const auto& [page, expected] : pages) {
        // Opens the next page over the previous one, without closing the panel in between.
        openTutor(page);
        EXPECT_EQ(text(tutor, "Page" + std::to_string(page) + "/Card/Text"), expected);
        // The level word comes from the table and the number is added to it, so "LV 0" in English
        // becomes this text.
        EXPECT_EQ(text(tutor, "Level"), "레벨 0");
    }
    // Neither panel is opened in this test, so these labels were filled while still hidden.
    EXPECT_EQ(text(option, "Window/Title"), "옵션");
    EXPECT_EQ(text(option, "Window/SoundLabel"), "사운드");
    EXPECT_EQ(text(rate, "Window/Rate/Label"), "평가하기");
    EXPECT_EQ(text(rate, "Window/Later/Label"), "나중에");
}

}  // namespace

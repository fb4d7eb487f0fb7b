/*
 * Runs the interface components one at a time in a bare scene and checks what they do to objects,
 * sounds, texts and the platform. The fixture loads two clips and builds a SoundManager before
 * each test, so what a panel plays can be read back from the recording audio backend. Time passes
 * only through step(), so effects that need an update or a frame's end are checked after it. The
 * language, platform and quit flag live in Device, outside the scene, and a test that changes them
 * affects later tests unless they are put back.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/device/Device.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Template.h"
#include "engine/animation/Animator.h"
#include "feedback/SoundManager.h"
#include "support/DemoScene.h"
#include "ui/GxLocalization.h"
#include "ui/GxLocalizeText.h"
#include "ui/IconAniControl.h"
#include "ui/ImageRotater.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

// Kept outside the panel so that the entries outlast it; SetUp empties it for each test.
std::vector<std::string> journal;

// Notes each hook together with the object's active flag at that moment, which shows whether the
// hook ran before or after the flag changed.
class JournalPanel : public PanelBase {
public:
    static void reflect(Reflector<JournalPanel>& r) { r.base<PanelBase>(); }
    void whenOpen() override { journal.push_back(std::string("whenOpen active=") + (gameObject()->activeSelf() ? "1" : "0")); }
    void whenClose() override { journal.push_back(std::string("whenClose active=") + (gameObject()->activeSelf() ? "1" : "0")); }
};
KNOCKOUT_COMPONENT(JournalPanel);

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        SoundLibrary::loadDocument(Json::parse(
            R"({"sounds": {"ui_open": {"freq": 600, "duration": 0.1}, "ui_close": {"freq": 400, "duration": 0.1}}})"));
        GameObject* sound = scene.createObject("SoundManager");
        // Inactive until both sources are assigned, so that whatever runs on activation finds them
        // in place.
        sound->setActive(false);
        auto* sm = sound->addComponent<SoundManager>();
        sm->audioFx = sound->addComponent<AudioSource>();
        sm->bgm = sound->addComponent<AudioSource>();
        sound->setActive(true);
    }
    // These settings are static and outlive the scene.
    void TearDown() override {
        SoundLibrary::reset();
        Device::setPlatform(RuntimePlatform::LinuxDesktop);
        Device::clearQuit();
    }
    // Each frame is a fixed 1/60 s, so step(60) is one second of unscaled time.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60);
    }
    RecordingAudioBackend& recorder() { return *scene.system<AudioSystem>().recorder(); }

    Scene scene;
};

TEST_F(PanelsTest, PanelOpenShowsPlaysAndNotifiesAndCloseTheReverse) {
    GameObject* o = scene.createObject("Tutor");
    auto* panel = o->addComponent<JournalPanel>();
    // The volume differs from the 1.0 of the closing sound, so the recorded 0.5 must come from
    // this SoundInfo.
    panel->sndOpen = SoundInfo{SoundLibrary::find("ui_open"), 0.5f};
    panel->sndClose = SoundInfo{SoundLibrary::find("ui_close"), 1.0f};
    // Starts hidden, so the active flag checked below can only come from panelOpen().
    o->setActive(false);
    panel->panelOpen();
    EXPECT_TRUE(o->activeSelf());
    ASSERT_EQ(recorder().countOf("ui_open"), 1u);
    EXPECT_FLOAT_EQ(recorder().records().back().volume, 0.5f);
    panel->panelClose();
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(recorder().countOf("ui_close"), 1u);
    // Both flags are 1: opening activates the object before the hook runs, and closing runs the
    // hook before it deactivates the object.
    EXPECT_EQ(journal, (std::vector<std::string>{"whenOpen active=1", "whenClose active=1"}));

    panel->sndOpen.snd.reset();
    // Compares totals, as the log still holds the two sounds played above.
    const size_t before = recorder().records().size();
    panel->panelOpen();
    EXPECT_EQ(recorder().records().size(), before) << "a missing clip plays nothing";
    panel->changeScene("Play");
    EXPECT_TRUE(scene.loadPending());
}

TEST_F(PanelsTest, UIManagerIsTheInstanceAndLocalisesItsLabels) {
    Device::setLanguageOverride("ko");
    GameObject* locObject = scene.createObject("Localization");
    auto* loc = locObject->addComponent<GxLocalization>();
    // The header row names the languages, so id "stage" under "ko" gives the Korean label expected
    // below.
    loc->langData = {LangDataSet{"lang", GxCSVReader::Parse("id,en,ko\nstage,STAGE,스테이지\n")}};
    GameObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* label = testing_support::widget(scene, canvas, "Title", Vector2(0.5f), Vector2(0.0f), Vector2(200, 50));
    Text* text = label->addComponent<Text>();
    label->addComponent<GxLocalizeText>()->id = "stage";

    GameObject* root = scene.createObject("UI");
    // textRoot has to be set before activation, because the label is expected to be translated as
    // soon as the root becomes active, with no frame stepped.
    root->setActive(false);
    auto* ui = root->addComponent<UIManager>();
    ui->textRoot = canvas->getComponent<RectTransform>();
    root->setActive(true);
    EXPECT_EQ(UIManager::instance.get(), ui);
    EXPECT_EQ(text->text, "스테이지");
    EXPECT_FALSE(ui->panleUpgrade) << "panels of later parts stay empty";
    EXPECT_FALSE(ui->panelResult);
    // TearDown leaves the language alone, so the Korean override is replaced here.
    Device::setLanguageOverride("en");
}

TEST_F(PanelsTest, DestroyTutorPanelTwiceIsHarmless) {
    GameObject* root = scene.createObject("UI");
    auto* ui = root->addComponent<UIManager>();
    GameObject* tutor = scene.createObject("Tutor");
    ui->panelTutor = tutor->addComponent<PanelTutor>();
    // The Ref turns empty once the object is destroyed, where the plain pointer would dangle.
    Ref<GameObject> tutorRef = tutor;
    ui->destroyTutorPanel();
    step();
    EXPECT_FALSE(tutorRef);
    EXPECT_FALSE(ui->panelTutor);
    // This call starts with panelTutor already empty.
    ui->destroyTutorPanel();
    step();
}

TEST_F(PanelsTest, BackKeyQuitsOnAndroidOnly) {
    scene.createObject("UI")->addComponent<UIManager>();
    InputSystem& input = scene.system<InputSystem>();
    input.pressKey(Key::Escape);
    step(3);
    EXPECT_FALSE(Device::quitRequested()) << "desktop: the back key does nothing here";
    // No second press is sent after the switch, so the quit has to come from the key that is still
    // down.
    Device::setPlatform(RuntimePlatform::Android);
    step();
    EXPECT_TRUE(Device::quitRequested());
}

TEST_F(PanelsTest, IconAnimationsFollowTheirType) {
    const std::pair<int, const char*> cases[] = {{0, "Base Layer.fight"}, {1, "Base Layer.blade"},
                                                  {2, "Base Layer.shoot"}, {3, "Base Layer.Idle"}};
    for (const auto& [type, state] : cases) {
        std::string error;
        // Each type gets a template name of its own, tests/icon0 to tests/icon3, and iconType is
        // read from the JSON instead of being set in code.
        GameObject* proto = TemplateStore::addFromText("tests/icon" + std::to_string(type), R"({"name": "Icon",
            "components": [ {"type": "Animator", "controller": "controller:ui_icon"},
                            {"type": "IconAniControl", "iconType": )" + std::to_string(type) + "} ] }",
                                                       &error);
        ASSERT_TRUE(proto) << error;
        GameObject* icon = scene.instantiate(*proto);
        step();
        EXPECT_TRUE(icon->getComponent<Animator>()->currentStateIs(state))
            << type << ": " << icon->getComponent<Animator>()->currentStateName();
    }
}

TEST_F(PanelsTest, ImageRotaterTurnsThirtyDegreesPerSecondOfGameTime) {
    GameObject* o = scene.createObject("Spinner");
    o->addComponent<ImageRotater>();
    // 60 frames of 1/60 s make one second, so 30 degrees; the tolerance of 0.6 is just over the
    // 0.5 degrees of a single frame.
    step(60);
    EXPECT_NEAR(o->transform().localEulerAngles().z, 30.0f, 0.6f);
    // At time scale 0 another 60 frames must add nothing; a rotation on real time would reach 60
    // degrees.
    scene.clock().timeScale = 0;
    step(60);
    EXPECT_NEAR(o->transform().localEulerAngles().z, 30.0f, 0.6f);
}

}  // namespace

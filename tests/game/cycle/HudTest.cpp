// The HUD pieces through a real canvas, real touches and the real localisation table.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "ui/AngerGauge.h"
#include "ui/GxLocalization.h"
#include "ui/PanelControl.h"
#include "ui/PanelUI.h"

using namespace engine;
using namespace game;

namespace {

// A 720x1280 canvas on the 540x960 headless screen (0.75 pixels per unit), centre (270, 480).
const char* kHud = R"({
  "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
  "children": [
    { "name": "Button", "components": [ { "type": "RectTransform", "anchoredPosition": [0, -500], "sizeDelta": [200, 100] },
                                         { "type": "Image" } ] },
    { "name": "Control", "components": [ { "type": "RectTransform" },
        { "type": "PanelControl", "imgJoyBG": "#Control/JoyBG", "imgJoyHandle": "#Control/JoyHandle" } ],
      "children": [
        { "name": "JoyBG", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [180, 180] },
                                                             { "type": "Image", "raycastTarget": false } ] },
        { "name": "JoyHandle", "active": false, "components": [ { "type": "RectTransform", "sizeDelta": [80, 80] },
                                                                 { "type": "Image", "raycastTarget": false } ] } ] },
    { "name": "HUD", "components": [ { "type": "RectTransform" },
        { "type": "PanelUI", "levelInfoRoot": "#HUD/LevelInfo", "textCoin": "#HUD/Coin", "textHP": "#HUD/HP",
          "textCurStage": "#HUD/LevelInfo/Stage", "textCurStageNumber": "#HUD/LevelInfo/Cur",
          "textNextStageNumber": "#HUD/LevelInfo/Next", "imgGauge": "#HUD/LevelInfo/Gauge",
          "imgHPBar": "#HUD/HPBar", "angerGauge": "#HUD/Anger" } ],
      "children": [
        { "name": "Coin", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        { "name": "HP", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
        { "name": "HPBar", "components": [ { "type": "RectTransform", "sizeDelta": [200, 20] }, { "type": "Image", "raycastTarget": false } ] },
        { "name": "LevelInfo", "components": [ { "type": "RectTransform" } ], "children": [
            { "name": "Stage", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
            { "name": "Cur", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
            { "name": "Next", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
            { "name": "Gauge", "components": [ { "type": "RectTransform", "sizeDelta": [240, 20] }, { "type": "Image", "raycastTarget": false } ] } ] },
        { "name": "Anger", "components": [ { "type": "AngerGauge", "particle": "#HUD/Anger/FX", "textPer": "#HUD/Anger/Text" } ],
          "children": [
            { "name": "FX", "components": [ { "type": "ParticleSystem" } ] },
            { "name": "Text", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] } ] } ]
})";

// Builds the small canvas above in a scene of its own, without the game flow, so a test calls the
// panels directly or drives them through a virtual finger. Touches and positions are in screen
// pixels, while bar widths are in canvas units.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::reset();
        // The localisation table must be ready before the canvas is created, because the labels
        // take their text from it.
        auto* loc = scene.createObject("Localization")->addComponent<GxLocalization>();
        loc->_initialize();
        std::string error;
        GameObject* proto = TemplateStore::addFromText("tests/cycle/hud", kHud, &error);
        // A fatal failure in SetUp makes the test framework skip the test body, so the pointers
        // below are not used after a broken layout.
        ASSERT_NE(proto, nullptr) << error;
        root = scene.instantiate(*proto);
        // One frame runs first so that the new objects are started and laid out before a test
        // touches them.
        step();
        control = root->findChild("Control")->getComponent<PanelControl>();
        hud = root->findChild("HUD")->getComponent<PanelUI>();
    }
    // The scene is destroyed only after this call, so the static reference is cleared while its
    // object still exists.
    void TearDown() override { GxLocalization::instance.reset(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.frame(1.0 / 60.0);
    }
    // Paths start below the canvas, as in "HUD/LevelInfo/Cur". The helpers below dereference the
    // result, so a mistyped path crashes instead of failing a check.
    GameObject* node(const std::string& path) const { return root->findChild(path); }
    Vector3 at(const std::string& path) const { return node(path)->transform().position(); }
    std::string text(const std::string& path) const { return node(path)->getComponent<Text>()->getText(); }
    float width(const std::string& path) const { return node(path)->getComponent<RectTransform>()->size().x; }

    Scene scene;
    // Members are initialised in the order they are declared: the scene must come before the input
    // system taken from it, and that before the finger.
    InputSystem& input = scene.system<InputSystem>();
    VirtualFinger finger{input};
    GameObject* root = nullptr;
    PanelControl* control = nullptr;
    PanelUI* hud = nullptr;
};

TEST_F(HudTest, JoystickAppearsWhereTheFingerLandsAndHandleStaysWithinSeventyPixels) {
    // This point is clear of the button. The button's centre is 500 units below the canvas centre,
    // so at 0.75 pixels per unit it lies at (270, 105) and covers x 195 to 345 and y 67.5 to
    // 142.5.
    finger.press({100, 600});
    step();
    EXPECT_TRUE(node("Control/JoyBG")->activeSelf());
    EXPECT_TRUE(node("Control/JoyHandle")->activeSelf());
    EXPECT_EQ(at("Control/JoyBG"), Vector3(100, 600, 0));
    EXPECT_EQ(control->downPos, Vector3(100, 600, 0));

    finger.moveTo({130, 600});
    step();
    EXPECT_NEAR(at("Control/JoyHandle").x, 130, 1e-3) << "a short drag puts the handle under the finger";

    // The drag is 200 pixels long, so the handle stops at 100 + 70 = 170.
    finger.moveTo({300, 600});
    step();
    EXPECT_NEAR(at("Control/JoyHandle").x, 170, 1e-3) << "200 pixels to the right: 70 from the origin";
    EXPECT_NEAR(at("Control/JoyHandle").y, 600, 1e-3);
    // The recorded position is that of the finger itself; only the drawn handle is limited.
    EXPECT_EQ(control->movePos, Vector3(300, 600, 0));

    // Were this move accepted, the handle would swing downwards, since the finger is now 500
    // pixels below the origin. Both the handle and the recorded position must stay as they were.
    finger.moveTo({270, 100});  // over the button
    step();
    EXPECT_NEAR(at("Control/JoyHandle").x, 170, 1e-3) << "a move over a control leaves the handle";
    EXPECT_EQ(control->movePos, Vector3(300, 600, 0));

    finger.release();
    step();
    EXPECT_FALSE(node("Control/JoyBG")->activeSelf());
    EXPECT_FALSE(node("Control/JoyHandle")->activeSelf());
}

// Where the touch begins decides the matter: (270, 100) is on the button, so moving later to the
// free point (100, 600) must not start the joystick.
TEST_F(HudTest, TouchBeginningOnAButtonShowsNoJoystickEvenWhenItMovesAway) {
    finger.press({270, 100});
    step();
    finger.moveTo({100, 600});
    step();
    EXPECT_FALSE(node("Control/JoyBG")->activeSelf());
    EXPECT_FALSE(node("Control/JoyHandle")->activeSelf());
}

TEST_F(HudTest, CancelledTouchLeavesTheJoystickVisible) {
    finger.press({100, 600});
    step();
    // A cancel is not handled like a release, which hides both images; after two more frames the
    // background is still shown.
    finger.cancel();
    step(2);
    EXPECT_TRUE(node("Control/JoyBG")->activeSelf());
}

TEST_F(HudTest, StageLabelNumbersAndGauge) {
    struct Case {
        int stage;
        const char *label, *cur, *next;
    };
    // The next number is the current one plus one, but stops at 999: stage 998 shows 999, and
    // stage 999 shows 999 again.
    for (const Case& c : {Case{1, "STAGE 1", "1", "2"}, Case{998, "STAGE 998", "998", "999"}, Case{999, "STAGE 999", "999", "999"}}) {
        // The bar is half filled first, otherwise its empty state after setStage would prove
        // nothing.
        hud->setStageGauge(0.5f);
        hud->setStage(c.stage);
        EXPECT_EQ(text("HUD/LevelInfo/Stage"), c.label);
        EXPECT_EQ(text("HUD/LevelInfo/Cur"), c.cur);
        EXPECT_EQ(text("HUD/LevelInfo/Next"), c.next);
        EXPECT_FLOAT_EQ(width("HUD/LevelInfo/Gauge"), 0) << "every setStage empties the bar";
    }
    hud->setStageGauge(0.25f);
    // The full bar is 240 units wide, so a quarter is 60.
    EXPECT_FLOAT_EQ(width("HUD/LevelInfo/Gauge"), 60);
}

TEST_F(HudTest, HealthBarCoinsAndModes) {
    // The maximum comes first and the current value second. The bar is 200 units wide, so 123.9 /
    // 500 * 200 = 49.56, while the label drops the fraction and shows 123.
    hud->setHPBar(500, 123.9f);
    EXPECT_NEAR(width("HUD/HPBar"), 49.56, 1e-3);
    EXPECT_EQ(text("HUD/HP"), "123");
    // With a maximum of zero the plain ratio would be 0 / 0, which is not a number, so this case
    // needs its own result.
    hud->setHPBar(0, 0);
    EXPECT_FLOAT_EQ(width("HUD/HPBar"), 0) << "no hit points at all draws an empty bar, not a broken one";

    hud->setCoin(4321);
    EXPECT_EQ(text("HUD/Coin"), "4321");

    hud->initHud(PlayData::GameMode::TimeAttack);  // no time-attack panel in this layout: skipped
    EXPECT_FALSE(node("HUD/LevelInfo")->activeSelf());
    // Going back to stage mode must show the level group again, so the earlier hiding is not
    // permanent.
    hud->initHud(PlayData::GameMode::Stage);
    EXPECT_TRUE(node("HUD/LevelInfo")->activeSelf());
}

TEST_F(HudTest, AngerGaugeTextAndEmission) {
    struct Case {
        float per;
        bool ani;
        const char* text;
        float rate;
    };
    auto* gauge = node("HUD/Anger")->getComponent<AngerGauge>();
    auto* fx = node("HUD/Anger/FX")->getComponent<ParticleSystem>();
    // The share is shown as a percentage, so 0.05 reads +5%. With the flag set the expected rate
    // is 30 times the share, 15 at one half; without it the rate is 2. The full gauge comes before
    // the 5% case, so the rate must be able to fall again as well as rise.
    for (const Case& c : {Case{0, false, "DAMAGE\n+0%", 2}, Case{1, true, "DAMAGE\n+100%", 30},
                          Case{0.05f, false, "DAMAGE\n+5%", 2}, Case{0.5f, true, "DAMAGE\n+50%", 15}}) {
        gauge->setGauge(c.per, c.ani);
        EXPECT_EQ(text("HUD/Anger/Text"), c.text);
        EXPECT_FLOAT_EQ(fx->emissionRate(), c.rate) << c.per;
    }
}

}  // namespace

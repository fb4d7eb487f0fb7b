// Both panels drawn for real in a window (Xvfb when there is no display), in Korean, and read back
// from the screenshot: each row shows its one button in its colour, the defeat window its one offer.

#include <cmath>

#include "PanelsFixture.h"
#include "engine/device/Runner.h"
#include "engine/render/Light.h"
#include "engine/window/WindowLoop.h"
#include "feedback/GxCam.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

using namespace panels_test;
using engine::Color;
using engine::RectTransform;

namespace {

using testing_support::Png;
using testing_support::distanceTo;
using testing_support::loadPng;
using testing_support::shareNear;

// Adds what a picture needs to the panel scene: light, ground, a camera on the player and a
// display. The tests check logic first, then render and measure how much of a widget's rectangle
// has the expected colour.
class PanelsScreenshotTest : public PanelsTest {
protected:
    void SetUp() override {
        // Must come first: it creates the canvas, the localisation service and the player used
        // below, and it sets the language to English.
        PanelsTest::SetUp();
        engine::Device::setLanguageOverride("ko");
        // The canvas was built while the language was English, so its texts have to be set again
        // after the switch.
        game::GxLocalization::instance->setText("lang", canvas);
        engine::GameObject* sun = scene.createObject("Sun");
        sun->transform().setLocalEulerAngles(engine::Vector3(52, -35, 0));
        sun->addComponent<engine::Light>();
        testing_support::primitive(scene, nullptr, engine::PrimitiveType::Plane, {0, 0, 0}, {40, 1, 40},
                                   testing_support::hex("#d9c9a0"));
        auto* cam = spawn("templates/feedback/camera_rig")->getComponent<game::GxCam>();
        cam->target = player->gameObject();
        // Puts the rig on the player straight away, since shoot() renders only four frames.
        cam->setPosition(player->transform().position());
    }
    // Renders a few frames in a window and reads the last one back; empty when no window can be had.
    Png shoot(const std::string& name) {
        engine::RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/" + name + ".png";
        options.frames = 4;
        const int code = engine::runWindowed(scene, options);
        // No window is not a failure: the empty image has width 0, which the tests turn into a
        // skip. Any other code than 0 fails the test.
        if (code == engine::kExitNoWindow) return {};
        EXPECT_EQ(code, 0);
        return loadPng(options.screenshot);
    }
    // The path must exist under the panel; the result is dereferenced without a check.
    const RectTransform& rect(engine::Component* panel, const std::string& path) {
        return *node(panel, path)->getComponent<RectTransform>();
    }

    testing_support::VirtualDisplay display;
};

TEST_F(PanelsScreenshotTest, UpgradeRowsShowTheVideoOrTheBuyButtonInTheirColours) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    data->setAttack(2);  // 200: not affordable with 150
    data->addCoin(150);  // defense at 0 costs 100: affordable
    upgrade->panelOpen();
    // The texts are compared before the window is opened, so they are still checked where no GL
    // context can be made.
    EXPECT_EQ(text(upgrade, "Attack/Level"), "레벨2");
    EXPECT_EQ(text(upgrade, "Attack/Title"), "공격력");
    const Png png = shoot("upgrade-panel");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    // The limit is a share of the rectangle's pixels, well below 1 because label and edges have
    // other colours. The hidden button is allowed up to 0.05 for stray matches, and the thin
    // strokes of the level text need only 0.02.
    EXPECT_GT(shareNear(png, rect(upgrade, "Attack/Ads"), testing_support::hex("#ff9f1c"), 0.25f), 0.35f);
    EXPECT_GT(shareNear(png, rect(upgrade, "Defense/Buy"), testing_support::hex("#3fbf5f"), 0.25f), 0.35f);
    EXPECT_LT(shareNear(png, rect(upgrade, "Attack/Buy"), testing_support::hex("#3fbf5f"), 0.25f), 0.05f);
    EXPECT_GT(shareNear(png, rect(upgrade, "Attack/Level"), testing_support::hex("#ffd23f"), 0.2f), 0.02f)
        << "the level text is drawn";
}

TEST_F(PanelsScreenshotTest, DefeatWindowShowsTheDrawnOfferAndRestart) {
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    data->setDefense(3);
    dead->panelOpen();
    // The main window does not appear together with the panel, so 66 frames pass before it is
    // checked.
    pumpSeconds(1.1);
    ASSERT_TRUE(shown(dead->mainWindow.get()));
    const Png png = shoot("defeat-panel");
    if (png.w == 0) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    const char* colours[] = {"#ff9f1c", "#ff7a59", "#59a5ff"};
    const char* paths[] = {"Window/Revive", "Window/ReviveAttack", "Window/ReviveDefense"};
    // The drawn offer is the index into both arrays, so their order must follow the offer's
    // values. Offer 1, for example, looks at Window/ReviveAttack and expects #ff7a59.
    const int offered = static_cast<int>(dead->offer());
    EXPECT_GT(shareNear(png, rect(dead, paths[offered]), testing_support::hex(colours[offered]), 0.25f), 0.3f);
    EXPECT_GT(shareNear(png, rect(dead, "Window/Restart"), testing_support::hex("#4a5675"), 0.2f), 0.3f);
    EXPECT_EQ(text(dead, "Window/Restart/Label"), "다시 하기");
}

}  // namespace

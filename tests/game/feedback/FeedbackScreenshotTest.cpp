// The feedback marks drawn for real: health bars and damage numbers over fighters seen by the follow
// camera, rendered in a window (Xvfb when there is no display) and read back from the screenshot.

#include <cmath>

#include "FeedbackFixture.h"
#include "engine/device/Runner.h"
#include "engine/render/Light.h"
#include "engine/window/WindowLoop.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/DamageTextManager.h"
#include "feedback/GxCam.h"
#include "feedback/GxHPBarGenerator.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

using namespace engine;
using game::DamageTextManager;
using game::GxCam;
using game::GxHPBar;
using game::GxHPBarGenerator;

namespace feedback_test {
namespace {

using testing_support::Png;
using testing_support::distanceTo;
using testing_support::loadPng;
using testing_support::shareNear;

// Hits every enemy once on its first update, as damage intake would.
class HitEveryone : public Component {
public:
    // The two lists run in parallel: bars[i] belongs to the fighter at anchors[i], so they must be
    // filled in pairs.
    std::vector<Ref<GameObject>> anchors;
    std::vector<Ref<GxHPBar>> bars;
    void update() override {
        // The flag limits the hits to the first update. Without it the pool would take three new
        // numbers every frame until it was full.
        if (done_) return;
        done_ = true;
        for (size_t i = 0; i < anchors.size(); ++i) {
            // The three gauges get 100, 70 and 40 out of 100, and the numbers shown are 30, 37 and
            // 44.
            bars[i]->updateGauge(100, 100 - 30.0f * static_cast<float>(i));
            DamageTextManager::instance->show(0, anchors[i]->transform().position(), std::to_string(30 + i * 7), Color(1.0f));
        }
    }

private:
    bool done_ = false;
};

TEST_F(FeedbackTest, HealthBarsAndDamageNumbersAppearOverTheFighters) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    GameObject* sun = scene.createObject("Sun");
    sun->transform().setLocalEulerAngles(Vector3(52, -35, 0));
    sun->addComponent<Light>();
    testing_support::primitive(scene, nullptr, PrimitiveType::Plane, {0, 0, 0}, {40, 1, 40}, testing_support::hex("#8ed27a"));
    GameObject* player = testing_support::figure(scene, {0, 0, 0}, 0, {testing_support::hex("#3f7be0"), testing_support::hex("#ffd34d")});
    GameObject* rig = spawn("templates/feedback/camera_rig");
    rig->getComponent<GxCam>()->target = player;
    // Jumps the rig to the player at once, so the picture does not depend on how far the smoothed
    // follow gets in a few frames.
    rig->getComponent<GxCam>()->setPosition(player->transform().position());

    GameObject* canvas = makeCanvas();
    auto* generator = spawn("templates/feedback/hp_bars", canvas)->getComponent<GxHPBarGenerator>();
    spawn("templates/feedback/damage_numbers", canvas);
    // The hitter is created after makeCanvas, which runs a frame of its own. Its one update
    // therefore falls into the windowed run, when the anchors and bars are in place.
    auto* hitter = scene.createObject("Hitter")->addComponent<HitEveryone>();
    for (int i = 0; i < 3; ++i) {
        GameObject* enemy = testing_support::figure(scene, {-2.5f + 2.5f * i, 0, 4}, 180, {testing_support::hex("#d04848"), testing_support::hex("#402020")});
        // The anchor is a child of the enemy, 2.3 units above its origin, so the bar and the
        // number are placed over the figure.
        GameObject* anchor = scene.createObject("DamTextPos", enemy);
        anchor->transform().setLocalPosition(Vector3(0, 2.3f, 0));
        hitter->anchors.push_back(anchor);
        hitter->bars.push_back(generator->createHPBar(anchor));
    }

    RunOptions options;
    options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/feedback-marks.png";
    // The picture has to be taken while the numbers are up, and they free themselves after one
    // second. At 60 fps, 20 frames are a third of a second.
    options.frames = 20;
    const int code = runWindowed(scene, options);
    // Having no window skips the test, as having no display does above. Any other nonzero code is
    // a failure.
    if (code == kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    ASSERT_EQ(code, 0);
    const Png png = loadPng(options.screenshot);
    ASSERT_GT(png.w, 0);

    const Color gaugeRed = testing_support::hex("#e8453c");
    for (size_t i = 0; i < 3; ++i) {
        GxHPBar& bar = *hitter->bars[i];
        ASSERT_TRUE(bar.isShown());
        EXPECT_GT(shareNear(png, *bar.gauge->rectTransform(), gaugeRed, 0.2f), 0.5f) << "gauge " << i;
    }
    int inked = 0;
    // Texts that are still free are passed over. Thin digits fill little of their rectangle, so a
    // share of 3 percent near white is enough to count a number as drawn.
    for (const auto& t : DamageTextManager::instance->group[0].dt)
        if (t->gameObject()->activeSelf())
            inked += shareNear(png, *t->text->rectTransform(), Color(1.0f), 0.15f) > 0.03f ? 1 : 0;
    EXPECT_EQ(inked, 3) << "three white numbers on screen";
}

}  // namespace
}  // namespace feedback_test

// The revive blink seen in a real window (Xvfb when there is no display): the revived player in a
// blink phase, every part of the skin in the blink material, and between two phases, in its own.
#include "CombatFixture.h"
#include "combat/MeshBlink.h"
#include "engine/device/Runner.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/window/WindowLoop.h"
#include "feedback/GxCam.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

using namespace combat_test;
using engine::Vector3;

namespace {

// Pixels close to white: the blink material is white with a white glow.
int whitePixels(const testing_support::Png& png) {
    int n = 0;
    for (int y = 0; y < png.h; ++y)
        for (int x = 0; x < png.w; ++x)
            if (testing_support::distanceTo(png.at(x, y), engine::Color(1.0f)) < 0.12f) ++n;
    return n;
}

TEST_F(CombatTest, TheRevivedPlayerBlinksWholeInAWindow) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    engine::GameObject* sun = scene.createObject("Sun");
    sun->transform().setLocalEulerAngles(Vector3(52, -35, 0));
    sun->addComponent<engine::Light>();
    testing_support::primitive(scene, nullptr, engine::PrimitiveType::Plane, {0, 0, 0}, {40, 1, 40},
                               testing_support::hex("#8ed27a"));
    game::Player* player = spawnPlayer({0, 0, 0});
    engine::GameObject* rig = spawn("templates/feedback/camera_rig", {0, 0, 0});
    auto* cam = rig->getComponent<game::GxCam>();
    cam->target = player->gameObject();
    cam->setPosition(player->transform().position());
    runSeconds(1.0);
    player->characterRevive();
    run(1);  // the revive routine starts the 4 s blink
    game::MeshBlink* blink = player->blink.get();
    ASSERT_TRUE(blink && blink->isBlink);
    auto inBlinkPhase = [&] { return blink->meshRenderer && blink->meshRenderer->getMaterial() == blink->changeMat; };

    struct Shot {
        const char* file;
        bool blinkPhase;
        int white = 0;
    };
    Shot shots[] = {{"revive-blink-on.png", true}, {"revive-blink-off.png", false}};
    for (Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        engine::RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/" + shot.file;
        options.frames = 1;
        // The frame drawn last is the state after it: render frames until it shows the phase asked for.
        bool matched = false;
        for (int attempt = 0; attempt < 30 && !matched && blink->isBlink; ++attempt) {
            const int code = engine::runWindowed(scene, options);
            if (code == engine::kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
            ASSERT_EQ(code, 0);
            matched = inBlinkPhase() == shot.blinkPhase;
        }
        ASSERT_TRUE(matched);
        const testing_support::Png png = testing_support::loadPng(options.screenshot);
        ASSERT_GT(png.w, 0);
        shot.white = whitePixels(png);
    }
    // In the blink phase the whole model is white: far more white pixels than between phases.
    EXPECT_GT(shots[0].white, 2 * shots[1].white) << shots[0].white << " against " << shots[1].white;
    EXPECT_GT(shots[0].white - shots[1].white, 1500) << shots[0].white << " against " << shots[1].white;
}

}  // namespace

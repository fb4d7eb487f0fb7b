// An interruption in a real window (Xvfb): the window losing focus stops the fight (the time scale
// reads 0, the player loses no hit points) and focus coming back resumes it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "combat/CombatSandbox.h"
#include "combat/Player.h"
#include "combat/Stats.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "engine/window/SdlEvents.h"
#include "engine/window/WindowLoop.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

using namespace engine;
using namespace game;

namespace {

// Inside the running window: loses focus at frame 10, comes back at frame 100, quits at 220, and
// notes the player's hit points and the time scale along the way.
class Interrupter : public Component {
public:
    int frames = 0;
    CombatSandbox* sandbox = nullptr;
    float hpWhenPaused = 0, hpBeforeReturn = 0;
    int hitsWhenPaused = 0, hitsBeforeReturn = 0, hitsAtEnd = 0;
    float scaleWhilePaused = -1, scaleAfterReturn = -1;
    double gameTimeWhenPaused = 0, gameTimeBeforeReturn = 0;

    void update() override {
        ++frames;
        Player* p = Player::instance.get();
        const float hp = p && p->stats ? p->stats->curHP : 0;
        const int hits = sandbox ? sandbox->hits : 0;
        if (frames == 10) postWindowEvent(WindowEvent::FocusLost);
        if (frames == 12) {
            hpWhenPaused = hp;
            hitsWhenPaused = hits;
            gameTimeWhenPaused = Time::time();
            scaleWhilePaused = Time::timeScale();
        }
        if (frames == 100) {
            hpBeforeReturn = hp;
            hitsBeforeReturn = hits;
            gameTimeBeforeReturn = Time::time();
            postWindowEvent(WindowEvent::FocusGained);
        }
        if (frames == 102) scaleAfterReturn = Time::timeScale();
        if (frames == 220) {
            hitsAtEnd = hits;
            Device::quit();
        }
    }
};

class InterruptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Screen::reset();
        Device::clearQuit();
        Random::seed(5);
    }
    void TearDown() override {
        Device::clearQuit();
        Screen::reset();
    }
    testing_support::VirtualDisplay display;
    testing_support::TempDir dir;
};

TEST_F(InterruptionTest, TheFightStopsWhileTheWindowHasNoFocusAndGoesOnWhenItComesBack) {
    Scene scene;
    ASSERT_TRUE(scene.loadSceneNow("sandbox"));
    ASSERT_TRUE(Player::instance);
    const auto* sandbox = scene.findComponent<CombatSandbox>();
    ASSERT_TRUE(sandbox);
    // Let the waves reach the player, who stands still.
    for (int i = 0; i < 1800 && sandbox->hits == 0; ++i) scene.frame(1.0 / 60.0);
    auto* probe = scene.createObject("Interrupter")->addComponent<Interrupter>();
    probe->sandbox = const_cast<CombatSandbox*>(sandbox);
    ASSERT_GT(probe->sandbox->hits, 0) << "the enemies have reached the player";
    RunOptions options;
    // The screenshot mode runs a fixed 1/60 s step, so the fight after the return is the same length
    // on a slow machine.
    options.screenshot = dir.file("end.png");
    options.frames = 1000;
    const int code = runWindowed(scene, options);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    ASSERT_EQ(probe->frames, 220);
    EXPECT_EQ(probe->scaleWhilePaused, 0.0f);
    EXPECT_EQ(probe->hpBeforeReturn, probe->hpWhenPaused) << "no hit point lost while away";
    EXPECT_EQ(probe->hitsBeforeReturn, probe->hitsWhenPaused);
    EXPECT_EQ(probe->gameTimeBeforeReturn, probe->gameTimeWhenPaused);
    EXPECT_EQ(probe->scaleAfterReturn, 1.0f);
    EXPECT_GT(probe->hitsAtEnd, probe->hitsBeforeReturn) << "the enemies fight again after the return";
}

}  // namespace

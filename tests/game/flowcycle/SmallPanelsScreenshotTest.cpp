// Pictures of the options, tutorial and rating panels for the documentation: the game runs headless
// up to a moment, then the window renders that frame. Written to <build>/screenshots/; skipped when
// no GL window can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/window/WindowLoop.h"
#include "flow/AutoPlayer.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "support/PlatformServices.h"
#include "support/PlayShotFixture.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

class SmallPanelsScreenshotTest : public testing_support::PlayShotFixture {
protected:
    void SetUp() override {
        prepareShots(3);
    }
    void TearDown() override {
        Device::setLanguageOverride("");
        PlayData::resetForNewRun();
    }
    void playSeconds(double s) {
        const double end = scene.clock().time + s;
        playUntil([&] { return scene.clock().time >= end; });
    }
    // Loading and the start of the stored stage, a finger tapping through the loading screen.
    void startStage(int stage) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stage);
        Prefs::setBool("sound", true);
        Prefs::setBool("haptic", false);
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        int frame = 0;
        ASSERT_TRUE(playUntil([&] {
            if (++frame % 30 == 0 && !finger.down()) finger.tap(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f));
            return scene.sceneName() == "Play";
        }));
        ASSERT_TRUE(playUntil([&] { return GameManager::instance && GameManager::instance->curStage; }));
        playSeconds(2.5);  // the fade clears
    }
    static bool shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

    VirtualFinger finger{scene.system<InputSystem>(), 5};
};

TEST_F(SmallPanelsScreenshotTest, OptionsInKorean) {
    Device::setLanguageOverride("ko");
    startStage(2);
    UIManager::instance->openOptions();
    playSeconds(0.3);
    shoot("options-ko.png");
}

TEST_F(SmallPanelsScreenshotTest, TutorialPageOverStageOne) {
    scene.system<AutoPlayer>();
    ASSERT_TRUE(scene.loadSceneNow("Loading"));
    ASSERT_TRUE(playUntil([&] { return UIManager::instance && shown(UIManager::instance->panelTutor.get()); }));
    playSeconds(1.0);
    shoot("tutorial-stage1.png");
}

TEST_F(SmallPanelsScreenshotTest, RatingPrompt) {
    startStage(5);
    ASSERT_TRUE(UIManager::instance->panelRate->openPanel(true));
    playSeconds(1.6);  // the window's delay and its scale-in
    shoot("rating-prompt.png");
}

}  // namespace

// Pictures of the stage cycle for the documentation: the bot plays headless up to a moment, then the
// window renders that frame. Written to <build>/screenshots/; skipped when no GL window can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Random.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/window/WindowLoop.h"
#include "flow/AutoPlayer.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"
#include "stage/Stage.h"
#include "support/PlatformServices.h"
#include "ui/PanelResult.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        Screen::reset();
        Random::seed(3);
        PlayData::resetForNewRun();
        scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        std::filesystem::create_directories(KNOCKOUT_BINARY_DIR "/screenshots");
    }
    bool playUntil(const std::function<bool()>& moment, int maxFrames = 60 * 120) {
        for (int i = 0; i < maxFrames && !moment(); ++i) {
            scene.frame(1.0 / 60.0);
            testing_support::PlatformServicesScope::pump(1.0 / 60.0);
        }
        return moment();
    }
    void shoot(const std::string& name) {
        RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR "/screenshots/") + name;
        options.frames = 1;
        const int code = runWindowed(scene, options);
        if (code == kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
        ASSERT_EQ(code, 0);
        EXPECT_TRUE(std::filesystem::file_size(options.screenshot) > 10000);
    }
    GoldBox* box() {
        Stage* s = GameManager::instance ? GameManager::instance->curStage.get() : nullptr;
        return s && s->rewardArea ? s->rewardArea->gb.get() : nullptr;
    }
    testing_support::PlatformServicesScope services;
    Scene scene;
};

TEST_F(ScreenshotTest, StageOneInPlayWithTheHud) {
    ASSERT_TRUE(playUntil([&] { return GameManager::instance && GameManager::instance->curStage; }));
    const double start = scene.clock().time;
    playUntil([&] { return scene.clock().time > start + 7.0; });
    shoot("stage1-hud.png");
}

TEST_F(ScreenshotTest, GoldBoxOpening) {
    ASSERT_TRUE(playUntil([&] { return box() && box()->done; }));
    playUntil([&] { return false; }, 12);
    shoot("goldbox-open.png");
}

TEST_F(ScreenshotTest, ResultPanel) {
    ASSERT_TRUE(playUntil([&] { return UIManager::instance && UIManager::instance->panelResult &&
                                       UIManager::instance->panelResult->gameObject()->activeInHierarchy(); }));
    shoot("result-panel.png");
}

}  // namespace

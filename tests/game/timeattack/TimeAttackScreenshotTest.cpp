// Pictures of the time-attack mode for the documentation: the bot plays headless up to a moment,
// then the window renders that frame. Written to <build>/screenshots/; skipped when no GL window
// can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/window/WindowLoop.h"
#include "flow/AutoPlayer.h"
#include "flow/PlayData.h"
#include "support/PlatformServices.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUI.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

class TimeAttackScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        Device::setLanguageOverride("en");
        Screen::reset();
        Random::seed(2);
        PlayData::resetForNewRun();
        PlayData::gameMode = PlayData::GameMode::TimeAttack;
        scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        std::filesystem::create_directories(KNOCKOUT_BINARY_DIR "/screenshots");
    }
    void TearDown() override {
        Device::setLanguageOverride("");
        PlayData::resetForNewRun();
    }
    PanelTimeAttack* panel() {
        UIManager* ui = UIManager::instance.get();
        GameObject* screen = ui && ui->panelUI ? ui->panelUI->panelTimeAttack.get() : nullptr;
        return screen ? screen->getComponent<PanelTimeAttack>() : nullptr;
    }
    bool playUntil(const std::function<bool()>& moment, int maxFrames) {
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
    testing_support::PlatformServicesScope services;
    Scene scene;
};

TEST_F(TimeAttackScreenshotTest, CountDownOverTheStageAndTheSuccessWindow) {
    ASSERT_TRUE(playUntil([&] { return panel() && panel()->textCount->getText() == "2"; }, 60 * 20));
    playUntil([] { return false; }, 10);
    shoot("timeattack-countdown.png");
    if (HasFatalFailure() || IsSkipped()) return;

    // The bot clears the special stage and runs into the finish flag.
    ASSERT_TRUE(playUntil([&] { return panel() && panel()->resultMenu->activeInHierarchy(); }, 60 * 240));
    ASSERT_EQ(panel()->textResult->getText(), "SUCCESS!");
    playUntil([] { return false; }, 40);  // the window has scaled in
    shoot("timeattack-success.png");
}

}  // namespace

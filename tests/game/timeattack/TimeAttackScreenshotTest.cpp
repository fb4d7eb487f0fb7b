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
#include "support/PlayShotFixture.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUI.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

class TimeAttackScreenshotTest : public testing_support::PlayShotFixture {
protected:
    void SetUp() override {
        prepareShots(2);
        Device::setLanguageOverride("en");
        PlayData::gameMode = PlayData::GameMode::TimeAttack;
        scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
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

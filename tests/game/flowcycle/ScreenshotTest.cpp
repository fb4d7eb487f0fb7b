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
#include "support/PlayShotFixture.h"
#include "ui/PanelResult.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

// Puts the bot in the scene before loading starts, so that it can tap through the loading screen.
// Each test then waits for its moment and takes one picture.
class ScreenshotTest : public testing_support::PlayShotFixture {
protected:
    void SetUp() override {
        prepareShots(3);
        scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
    }
    // Returns null until the manager, the stage and its reward area all exist, so a waiting
    // condition can call it from the first frame on.
    GoldBox* box() {
        Stage* s = GameManager::instance ? GameManager::instance->curStage.get() : nullptr;
        return s && s->rewardArea ? s->rewardArea->gb.get() : nullptr;
    }
};

TEST_F(ScreenshotTest, StageOneInPlayWithTheHud) {
    ASSERT_TRUE(playUntil([&] { return GameManager::instance && GameManager::instance->curStage; }));
    // Time is measured from the moment the stage exists, so the length of the loading phase
    // doesn't shift the picture.
    const double start = scene.clock().time;
    playUntil([&] { return scene.clock().time > start + 7.0; });
    shoot("stage1-hud.png");
}

TEST_F(ScreenshotTest, GoldBoxOpening) {
    ASSERT_TRUE(playUntil([&] { return box() && box()->done; }));
    // The condition is never true, so this simply plays the 12 frames of its budget, 0.2 s at 60
    // frames a second, to let the opening get under way.
    playUntil([&] { return false; }, 12);
    shoot("goldbox-open.png");
}

TEST_F(ScreenshotTest, ResultPanel) {
    // The panel object can exist while hidden, so the wait also needs it to be active along with
    // its parents.
    ASSERT_TRUE(playUntil([&] { return UIManager::instance && UIManager::instance->panelResult &&
                                       UIManager::instance->panelResult->gameObject()->activeInHierarchy(); }));
    shoot("result-panel.png");
}

}  // namespace

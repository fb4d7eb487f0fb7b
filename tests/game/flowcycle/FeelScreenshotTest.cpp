// Pictures of the fight's feel for the documentation: a full charge ring, a boss entrance with its
// bar, and a late stage's ground and palette. The bot plays headless up to the moment, then the
// window renders that frame into <build>/screenshots/; skipped when no GL window can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>

#include "combat/Player.h"
#include "combat/PowerCharge.h"
#include "engine/core/Random.h"
#include "engine/device/Runner.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/window/WindowLoop.h"
#include "feedback/GxBossBar.h"
#include "feedback/GxCam.h"
#include "flow/AutoPlayer.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"
#include "stage/Stage.h"
#include "support/PlatformServices.h"
#include "support/PlayShotFixture.h"

using namespace engine;
using namespace game;

namespace {

class FeelScreenshotTest : public testing_support::PlayShotFixture {
protected:
    void SetUp() override {
        prepareShots(3);
    }
    void TearDown() override { PlayData::resetForNewRun(); }
    // A returning player at `stage` with levels that carry the bot through it.
    void startAt(int stage, int level) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stage);
        Prefs::setInt("coin", 0);
        Prefs::setInt("attack", level);
        Prefs::setInt("defense", level);
        Prefs::setInt("skin", 0);
        Prefs::setInt("weapon", 0);
        scene.system<AutoPlayer>();
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
    }
    // The bot needs up to three minutes of play to reach these moments.
    bool playUntil(const std::function<bool()>& moment, int maxFrames = 60 * 180) {
        return PlayShotFixture::playUntil(moment, maxFrames);
    }
    bool stageRunning() const { return GameManager::instance && GameManager::instance->curStage && Player::instance; }
};

TEST_F(FeelScreenshotTest, AFullChargeRingBeforeTheGoldBox) {
    startAt(1, 0);
    // The bot charges a power attack for the gold box.
    ASSERT_TRUE(playUntil([&] {
        const Stage* stage = stageRunning() ? GameManager::instance->curStage.get() : nullptr;
        return stage && stage->curEnemyCount <= 0 && Player::instance->powerCharge &&
               Player::instance->powerCharge->isFull;
    }));
    playUntil([] { return false; }, 4);
    shoot("charge-ring.png");
}

TEST_F(FeelScreenshotTest, ABossEntranceWithItsBar) {
    startAt(10, 12);
    ASSERT_TRUE(playUntil([&] { return GxBossBar::instance && GxBossBar::instance->entranceRunning(); }));
    playUntil([] { return false; }, 40);
    shoot("boss-entrance.png");
}

TEST_F(FeelScreenshotTest, TheDanceShotAboveTheResultPanel) {
    startAt(1, 0);
    ASSERT_TRUE(playUntil([&] { return stageRunning() && Player::instance->curState == Character::State::Dancing; }));
    ASSERT_TRUE(playUntil([&] { return GxCam::instance && !GxCam::instance->isEvent; }, 60 * 5));
    playUntil([] { return false; }, 20);
    shoot("dance-result.png");
}

TEST_F(FeelScreenshotTest, ALateStageGroundAndPalette) {
    startAt(95, 60);
    // Near the end of the stage the view takes in the ground, the walls with their caps and the
    // field beyond the end wall.
    ASSERT_TRUE(playUntil([&] {
        const Stage* stage = stageRunning() ? GameManager::instance->curStage.get() : nullptr;
        const GoldBox* box = stage && stage->rewardArea ? stage->rewardArea->gb.get() : nullptr;
        return box && stage->rewardArea->gameObject()->activeInHierarchy() &&
               Player::instance->transform().position().z > box->transform().position().z - 9.0f;
    }, 60 * 240));
    shoot("late-stage.png");
    // The look adds instances, not draw calls: the ground, caps and field share the box batch.
    const RenderStats& stats = scene.system<RenderWorld>().lastStats();
    std::cerr << "late stage: " << stats.drawCalls << " draw calls, " << stats.instances << " instances\n";
    EXPECT_LT(stats.drawCalls, 50);
}

}  // namespace

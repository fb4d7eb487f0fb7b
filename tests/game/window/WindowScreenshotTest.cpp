// Pictures of the window-side screens for the documentation, rendered in a real window: the upgrade
// panel on a tall phone with a notch and a home bar, the pause menu, the rewarded-video stand-in in
// Korean and the ranking screen with scores. Written to <build>/screenshots/; skipped when no GL
// window can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/vendor/GamesService.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"
#include "engine/window/WindowLoop.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "services/GxLeaderboard.h"
#include "support/PlatformServices.h"
#include "support/PlayShotFixture.h"
#include "ui/PanelPause.h"
#include "ui/PanelUpgrade.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

class WindowScreenshotTest : public testing_support::PlayShotFixture {
protected:
    void SetUp() override {
        prepareShots(3);
    }
    // The tests change state kept outside the scene: a playing video, the language, the run's
    // data, and the screen's size and insets. All of it is reset here, so the order of the tests
    // does not affect the pictures.
    void TearDown() override {
        vendor::VideoOverlay::instance().reset();
        Device::setLanguageOverride("");
        PlayData::resetForNewRun();
        Screen::reset();
    }
    // Waits on unscaled time, which runs on whatever the game's time scale is, so a wait also ends
    // while a menu holds the game.
    void playSeconds(double s) {
        const double end = scene.clock().unscaledTime + s;
        playUntil([&] { return scene.clock().unscaledTime >= end; });
    }
    void shootSized(const std::string& name, int width = 540, int height = 960) { shoot(name, 2, width, height); }
    // Writes the saved values before loading, so the scenes start with the wanted stage and 1250
    // coins. The ASSERTs leave only this helper; the calling test goes on after a failure.
    void startStage(int stage) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stage);
        Prefs::setInt("coin", 1250);
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        int frame = 0;
        ASSERT_TRUE(playUntil([&] {
            // Taps the middle of the screen on every 30th frame until the play scene is reached,
            // and skips a turn while the finger is still down so that touches do not overlap.
            if (++frame % 30 == 0 && !finger.down()) finger.tap(Vector2(Screen::width() * 0.5f, Screen::height() * 0.5f));
            return scene.sceneName() == "Play";
        }));
        // The scene's name can change before the stage exists, so the manager and its current
        // stage are awaited separately; the extra 2.5 seconds let the opening settle.
        ASSERT_TRUE(playUntil([&] { return GameManager::instance && GameManager::instance->curStage; }));
        playSeconds(2.5);
    }

    VirtualFinger finger{scene.system<InputSystem>(), 5};
};

TEST_F(WindowScreenshotTest, UpgradePanelOnATallPhoneWithANotch) {
    startStage(3);
    // Size and insets are set before the panel opens, so it is laid out for the tall screen from
    // its first frame. The picture is taken at the same 540 by 1170.
    Screen::setSize(540, 1170);
    Screen::setSafeInsets({88, 68, 0, 0});
    UIManager::instance->panleUpgrade->panelOpen();
    playSeconds(1.0);
    shootSized("upgrade-540x1170-notch.png", 540, 1170);
}

TEST_F(WindowScreenshotTest, PauseMenu) {
    startStage(2);
    ASSERT_TRUE(PanelPause::instance);
    PanelPause::instance->pauseOpen();
    playSeconds(0.3);
    shootSized("pause-menu.png");
}

TEST_F(WindowScreenshotTest, RewardedVideoInKorean) {
    Device::setLanguageOverride("ko");
    startStage(2);
    scene.system<vendor::VideoPresenter>();
    ASSERT_TRUE(vendor::VideoOverlay::instance().play("reward_xten", 5.0, [](bool) {}));
    // 100 frames are about 1.67 of the video's 5 seconds, so the picture catches the countdown a
    // third of the way through.
    for (int i = 0; i < 100; ++i) scene.frame(1.0 / 60.0);
    shootSized("video-ko.png");
}

TEST_F(WindowScreenshotTest, RankingWithScores) {
    startStage(2);
    GxLeaderboard* board = GxLeaderboard::instance.get();
    ASSERT_TRUE(board);
    board->login();
    ASSERT_TRUE(playUntil([&] { return board->isAuthenicated(); }, 300));
    // Four unsorted level scores fill the ranking list, and one score each for attack and defense
    // gives those boards something to show too.
    for (auto [id, score] : {std::pair<const char*, int>{"level", 12}, {"level", 27}, {"level", 31}, {"level", 8},
                             {"attack", 9}, {"defense", 6}})
        board->scoreUpdate(id, score);
    playSeconds(0.2);
    scene.system<vendor::VideoPresenter>();
    vendor::GamesService::instance().showLeaderboardUI("board.level");
    playSeconds(0.2);
    shootSized("ranking.png");
}

}  // namespace

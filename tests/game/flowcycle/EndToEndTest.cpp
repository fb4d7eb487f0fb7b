// A new player from the loading scene to stage 4, headless, with the autoplay bot.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "flow/AutoPlayer.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PanelLoading.h"
#include "flow/PlayData.h"
#include "support/PlatformServices.h"
#include "ui/PanelUI.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;

namespace {

// Plays the whole path in one scene: loading, the switch to "Play", three stage clears and the
// start of the fourth. Each wait has its own frame budget, so a failure shows which step got
// stuck.
TEST(EndToEnd, NewPlayerClearsStagesOneToThreeFromTheLoadingScene) {
    testing_support::PlatformServicesScope services;  // an empty data folder
    Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
    Screen::reset();
    // A fixed seed makes the random choices of the run repeatable.
    Random::seed(3);
    PlayData::resetForNewRun();
    Scene scene;
    auto& bot = scene.system<AutoPlayer>();
    // The summary figures belong to the process and not to this scene, so the clears are measured
    // as a difference from this starting value.
    const double clearedBefore = RunSummary::number("stagesCleared");
    ASSERT_TRUE(scene.loadSceneNow("Loading"));
    // The condition is tested before each frame and once more after the last, so a goal reached on
    // the final frame still counts. The platform services are pumped by the same 1/60 s as the
    // scene, which keeps the two clocks in step.
    auto run = [&](int maxFrames, const std::function<bool()>& done) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            scene.frame(1.0 / 60.0);
            testing_support::PlatformServicesScope::pump(1.0 / 60.0);
        }
        return done();
    };
    ASSERT_TRUE(run(60 * 30, [&] { return scene.sceneName() == "Play"; })) << "the bot taps through loading";
    ASSERT_TRUE(run(60 * 10, [&] { return GameManager::instance && GameManager::instance->curStage; }));
    EXPECT_EQ(DataManager::instance->getStage(), 1);
    EXPECT_EQ(GameManager::instance->lastBundleName(), "levels");

    // The limit is 28800 frames, eight simulated minutes for all three stages.
    const bool reached = run(60 * 60 * 8, [&] { return DataManager::instance->getStage() >= 4; });
    ASSERT_TRUE(reached) << "stopped at stage " << DataManager::instance->getStage() << " doing " << bot.activity();
    // The stored number can reach 4 before the new stage is up, so this allows up to five more
    // seconds for "Stage4" to load. The result isn't checked.
    run(60 * 5, [&] { return GameManager::instance->curStage && GameManager::instance->lastTemplateName() == "Stage4"; });
    EXPECT_EQ(Prefs::getInt("stage"), 4);
    const std::string shown = UIManager::instance->panelUI->textCoin->getText();
    EXPECT_EQ(std::to_string(Prefs::getInt("coin")), shown) << "the stored coins are what the HUD shows";
    EXPECT_GT(Prefs::getInt("coin"), 0);
    // Going from stage 1 to stage 4 takes exactly three clears.
    EXPECT_EQ(RunSummary::number("stagesCleared") - clearedBefore, 3);
    EXPECT_EQ(RunSummary::number("coins"), Prefs::getInt("coin"));
    EXPECT_EQ(RunSummary::number("stage"), 4);
    std::cerr << "reached stage 4 at " << scene.clock().time << " s with " << shown << " coins, deaths "
              << RunSummary::number("deaths") << ", attacks " << bot.attacks() << "\n";
}

}  // namespace

// The autoplay bot on the generated stages, through touches only.
#include "game/cycle/CycleFixture.h"

#include "combat/Enemy.h"
#include "engine/device/Runner.h"
#include "engine/vendor/AnalyticsService.h"
#include "flow/AutoPlayer.h"
#include "stage/GoldBox.h"
#include "ui/PanelResult.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

// Adds the built stage archives to the cycle fixture. The base SetUp runs first and the archive
// folder is set after it, before a test calls loadPlay.
class AutoplayTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
    }
    // Runs until the stored stage reaches `stage` or the frame budget is spent; returns frames used.
    int playUntilStage(int stage, int maxFrames) {
        int frames = 0;
        // The stored stage number is the signal, since it rises when a stage is won. If the budget
        // runs out the loop just ends, so the caller has to check the stage itself.
        while (DataManager::instance->getStage() < stage && frames < maxFrames) {
            step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(AutoplayTest, BotClearsTheFirstStageThroughTouches) {
    createServices();
    loadPlay();
    auto& bot = scene.system<AutoPlayer>();
    // The budget is 14400 frames, four minutes of play at 60 frames a second.
    const int frames = playUntilStage(2, 60 * 240);
    std::cerr << "stage 1 cleared in " << frames / 60.0 << " s, activity " << bot.activity() << ", attacks " << bot.attacks()
              << ", power " << bot.powerAttacks() << ", coins " << Prefs::getInt("coin") << "\n";
    EXPECT_EQ(DataManager::instance->getStage(), 2);
    EXPECT_GT(bot.attacks(), 0);
    EXPECT_GT(bot.powerAttacks(), 0);
}

TEST_F(AutoplayTest, AboveHundredTheRandomTemplateFightsAtTheStoredStageNumber) {
    createServices();
    Prefs::setString("firstinit", "ok");
    // Progress is stored before loadPlay so that the scene starts at stage 110 and not as a new
    // player.
    Prefs::setInt("stage", 110);
    loadPlay();
    step(3);
    ASSERT_TRUE(stage());
    const int index = gm().lastTemplateIndex();
    // The template is picked at random, so only its range can be checked: 7 to 100, both included.
    EXPECT_GE(index, 7);
    EXPECT_LE(index, 100);
    EXPECT_EQ(gm().lastTemplateName(), "Stage" + std::to_string(index));
    int enemies = 0;
    // Both levels must be 110 whatever template was drawn. With template 42, for example, a level
    // of 42 would mean the enemies took the template's number.
    for (Enemy* e : scene.findComponents<Enemy>()) {
        ++enemies;
        EXPECT_EQ(e->stats->curAttackLevel, 110);
        EXPECT_EQ(e->stats->curDefenseLevel, 110);
    }
    EXPECT_GT(enemies, 0);
    EXPECT_EQ(ui().panelUI->textCurStage->getText(), "STAGE 110");

    gm().stageFinish();  // the stage won: the analytics hear of stage 110, not of the template
    step(2);
    // The flag makes the test fail when no "clear_" event was sent, a case in which the check
    // inside the loop would never run.
    bool reported = false;
    for (const auto& ev : vendor::AnalyticsService::instance().events())
        if (ev.parameter == "clear_") {
            EXPECT_EQ(ev.value, "stage110");
            reported = true;
        }
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace cycle_test

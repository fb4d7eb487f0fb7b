// The autoplay bot in time-attack mode, through touches only: it waits out the count-down, runs into
// the finish flag and leaves the result window the way its seed tells it.
#include "game/cycle/CycleFixture.h"

#include "engine/core/Settings.h"
#include "engine/scene/GameObject.h"
#include "engine/vendor/GamesService.h"
#include "flow/AutoPlayer.h"
#include "services/GxLeaderboard.h"
#include "stage/FinishFlag.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

// A time-attack stage with no enemies and its finish flag 8 m ahead of the start, across the way.
const char* kFlagStage = R"({ "name": "TimeAttackLevel",
  "components": [ { "type": "Stage", "startPos": "#Start", "finishFlag": "#Finish:FinishFlag" } ],
  "children": [ { "name": "Start", "position": [0, 0, 3], "rotation": [0, 90, 0] },
                { "name": "MarkerTimeAttackLevel" },
                { "name": "Finish", "template": "templates/stage/finish_flag", "position": [8, 0, 3], "rotation": [0, 90, 0] } ] })";

// The bot plays on the fixture's own scene, and the test reads its results from the panel, the
// stage and the games service.
class TimeAttackBotTest : public CycleTest {
protected:
    void TearDown() override {
        // The seed lives in Settings, outside the fixture, so it is put back to "0" here.
        // Otherwise the last case's "3" would carry over into later tests of the same process.
        Settings::set("seed", "0");
        CycleTest::TearDown();
    }
    void writeFlagStage() {
        writeArchives({1});
        std::string error;
        ASSERT_TRUE(Archive::write(archives.file("speciallevel"), "speciallevel", {{"TimeAttackLevel", kFlagStage}}, error)) << error;
    }
    // A fresh play scene: the first one built at once, later ones replacing it as the game does.
    void reloadPlay() {
        if (!GameManager::instance) {
            ASSERT_TRUE(scene.loadSceneNow("Play"));
            return;
        }
        // The load is only requested here and needs the following frame to take effect.
        scene.loadScene("Play");
        step();
    }
    PanelTimeAttack& panel() { return *ui().panelUI->panelTimeAttack->getComponent<PanelTimeAttack>(); }
    // The condition is tested before each step, so one that already holds costs no frame. The last
    // call to done() also counts a condition that is first met by the final step.
    bool stepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) step();
        return done();
    }
};

TEST_F(TimeAttackBotTest, WaitsOutTheCountDownRunsToTheFlagAndLeavesTheResultBySeed) {
    struct Case {
        const char* seed;
        bool dies;
        PlayData::GameMode after;
        const char* stageAfter;
    };
    // Seed 2 finishes and must start time attack again; seed 3 dies and must go to level mode. The
    // second case runs in the scene the first one left, so their order is part of the test.
    for (const Case& c : {Case{"2", false, PlayData::GameMode::TimeAttack, "TimeAttackLevel"},
                          Case{"3", true, PlayData::GameMode::Stage, "Stage1"}}) {
        SCOPED_TRACE(std::string("seed ") + c.seed);
        Settings::set("seed", c.seed);
        PlayData::gameMode = PlayData::GameMode::TimeAttack;
        // Archives, services and login are set up in the first pass only; the second pass keeps
        // them and just reloads the scene.
        if (!DataManager::instance) {
            writeFlagStage();
            createServices();
            GxLeaderboard::instance->login();
        }
        reloadPlay();
        auto& bot = scene.system<AutoPlayer>();
        // stage() is tested first, so the panel is not looked up before the stage exists.
        ASSERT_TRUE(stepUntil([&] { return stage() && panel().gameObject()->activeSelf(); }, 30));
        const Vector3 start = player().transform().position();
        // 240 frames are four seconds at 60 per second, ample for a count-down of about 2.25 s.
        ASSERT_TRUE(stepUntil([&] { return panel().isGo; }, 60 * 4));
        EXPECT_EQ(bot.activity(), "waiting");
        EXPECT_LT(glm::length(player().transform().position() - start), 1e-2) << "held during the count-down";

        if (c.dies) {
            step(30);
            player().setHP(0);
            gm().OnPlayerDead();
        } else {
            FinishFlag* flag = stage()->finishFlag.get();
            ASSERT_TRUE(flag);
            flag->gameObject()->setActive(true);  // as the stage shows it once its enemies are down
            ASSERT_TRUE(stepUntil([&] { return panel().resultMenu->activeInHierarchy(); }, 60 * 10)) << bot.activity();
            EXPECT_EQ(panel().textResult->getText(), "SUCCESS!");
            // The posted score is read from the board only after the services have been pumped.
            services->pump(0);
            const auto board = engine::vendor::GamesService::instance().bestScores("board.timeattack", 10);
            ASSERT_EQ(board.size(), 1u);
            // Android scores are whole milliseconds, so a run of 1.5 s would be stored as 1500.
            // The desktop platform uses the same unit, which is why the comparison holds there
            // too.
            EXPECT_EQ(board[0], PanelTimeAttack::score(panel().curTime, RuntimePlatform::Android));
            EXPECT_GT(board[0], 1000) << "a run of 8 m takes more than a second";
        }
        ASSERT_TRUE(panel().resultMenu->activeInHierarchy());
        // This reference turns false once the old manager is gone, which tells a real reload from
        // a stage that was simply still there.
        const Ref<GameManager> before = GameManager::instance;
        // Stopping ten frames short of the reading time leaves some slack, so the window must
        // still be open.
        step(AutoPlayer::resultReadFrames - 10);
        EXPECT_TRUE(panel().resultMenu->activeInHierarchy()) << "the bot reads the result first";
        ASSERT_TRUE(stepUntil([&] { return !before && stage(); }, 60 * 3)) << "the play scene is loaded again";
        EXPECT_EQ(stageMarker(), c.stageAfter);
        EXPECT_EQ(PlayData::gameMode, c.after);
        EXPECT_EQ(panel().gameObject()->activeSelf(), c.after == PlayData::GameMode::TimeAttack);
    }
}

}  // namespace
}  // namespace cycle_test

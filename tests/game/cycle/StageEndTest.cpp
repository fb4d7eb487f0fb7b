// The end of a stage in the real play scene: dance, result payment, x10 shower, fade, next stage.
#include "CycleFixture.h"

#include <set>

#include "engine/device/Runner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "feedback/GxCam.h"

#include "combat/PlayerWeaponChanger.h"
#include "engine/widgets/Button.h"
#include "services/GxLeaderboard.h"
#include "ui/MovingCoin.h"
#include "ui/PanelDead.h"
#include "ui/PanelFade.h"
#include "ui/PanelResult.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

// Starts each test in stage 1 of the loaded play scene with the fade-in finished. Archives for
// three stages are written because one test goes on to stage 3, and the double-request test needs
// a stage 3 that an extra advance could reach.
class StageEndTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        writeArchives({1, 2, 3});
        createServices();
        loadPlay();
        step(3);
        // A failed assertion here leaves SetUp at once, and gtest then skips the test body, which
        // would use the stage.
        ASSERT_TRUE(stage());
        stepSeconds(2.5);  // the fade-in is over
    }
    PanelResult& result() { return *ui().panelResult; }
    bool resultOpen() { return result().gameObject()->activeInHierarchy(); }
    int storedCoins() { return Prefs::getInt("coin"); }
};

// Twenty coins are in the purse and takenCoin is 20 as well, so the payment at opening brings the
// total to 40. No frame runs after stageFinish: the dance, the payment, the HUD text and the open
// panel all have to be there when it returns.
TEST_F(StageEndTest, DanceOpensTheResultWhichPaysTheTakenCoinsAtOnce) {
    DataManager::instance->addCoin(20);
    PlayData::takenCoin = 20;  // credited during the stage
    gm().stageFinish();
    EXPECT_EQ(player().curState, Character::State::Dancing);
    EXPECT_FALSE(player().moveEnable);
    EXPECT_TRUE(resultOpen());
    EXPECT_EQ(storedCoins(), 40) << "the stage's coins are paid once more";
    EXPECT_EQ(ui().panelUI->textCoin->getText(), "40");
    EXPECT_EQ(result().textReward->getText(), "+20");
    EXPECT_EQ(DataManager::instance->getStage(), 1) << "not advanced before the player continues";
}

// The dance shot shows the whole fighter, feet to raised hands, above every element of the result
// panel; the next stage's camera is back at its resting field of view.
TEST_F(StageEndTest, TheDanceShotFramesTheWholeFighterAboveTheResultPanel) {
    GxCam& cam = *GxCam::instance;
    const float restingFov = cam.fov;
    gm().stageFinish();
    // Gives the shot at most 300 frames, five seconds at 60 fps, so that a shot that never ends
    // fails the assertion below instead of hanging the test.
    for (int i = 0; i < 60 * 5 && cam.isEvent; ++i) step();
    ASSERT_FALSE(cam.isEvent) << "the shot arrived";
    engine::Camera* view = engine::Camera::main();
    ASSERT_NE(view, nullptr);
    const engine::Vector3 feet = view->worldToViewportPoint(player().transform().position());
    // The point 2.2 units above the feet stands for the raised hands. Viewport y runs from 0 at
    // the bottom to 1 at the top, so 0.97 keeps a small margin below the upper edge.
    const engine::Vector3 head = view->worldToViewportPoint(player().transform().position() + engine::Vector3(0, 2.2f, 0));
    EXPECT_LT(head.y, 0.97f) << "the head (and raised hands) inside the picture";
    EXPECT_GT(feet.x, 0.1f);
    EXPECT_LT(feet.x, 0.9f);
    float panelTop = 0;
    for (engine::RectTransform* r : result().gameObject()->getComponentsInChildren<engine::RectTransform>()) {
        // The panel's own rectangle, inactive children and the two named children are left out, so
        // that panelTop is the highest corner of the remaining elements.
        if (r->gameObject() == result().gameObject() || !r->gameObject()->activeInHierarchy()) continue;
        if (r->gameObject()->name == "Dim" || r->gameObject()->name == "Target") continue;
        for (const engine::Vector2& c : r->worldCorners()) panelTop = std::max(panelTop, c.y);
    }
    // The corners are in pixels and the feet in viewport units, hence the division by the screen
    // height.
    EXPECT_GT(feet.y, panelTop / static_cast<float>(engine::Screen::height())) << "the feet above the panel";
    result().rewardNoThanks();
    stepSeconds(4);
    EXPECT_FLOAT_EQ(view->fieldOfView, restingFov) << "the next stage plays at the resting view";
}

TEST_F(StageEndTest, ContinueFadesToBlackWaitsASecondThenBuildsTheNextStage) {
    gm().stageFinish();
    step();
    result().rewardNoThanks();
    EXPECT_FALSE(resultOpen());
    PanelFade& fade = *ui().panelFade;
    EXPECT_FALSE(fade.fadeDone);
    int framesToBlack = 0;
    // The cap of 200 frames ends the loop if the fade never finishes. The expected length of 0.9 s
    // is about 54 frames, and the tolerance allows roughly 42 to 66.
    while (!fade.fadeDone && framesToBlack < 200) {
        EXPECT_EQ(stageMarker(), "Stage1") << "the old stage stays until the screen is black";
        step();
        ++framesToBlack;
    }
    EXPECT_NEAR(framesToBlack / 60.0, 0.9, 0.2);
    EXPECT_FLOAT_EQ(fade.curAlpha, 1.0f);
    // The two waits bracket the second of black: the old stage must still stand after 0.9 s and
    // the new one must be there after 1.1 s.
    stepSeconds(0.9);
    EXPECT_EQ(stageMarker(), "Stage1") << "one second of black before the next stage";
    EXPECT_EQ(DataManager::instance->getStage(), 1);
    stepSeconds(0.2);
    EXPECT_EQ(stageMarker(), "Stage2");
    EXPECT_EQ(DataManager::instance->getStage(), 2);
    EXPECT_EQ(ui().panelUI->textCurStageNumber->getText(), "2");
    EXPECT_TRUE(player().moveEnable) << "leaving the dance gives the steering back";
    EXPECT_FALSE(fade.fadeDone) << "the new stage fades in";
}

TEST_F(StageEndTest, TenTimesShowersFortyOneCoinsThenMovesOnOnce) {
    PlayData::takenCoin = 5;
    gm().stageFinish();
    // Read after the opening payment, so that the difference below is the bonus alone, 5 * 10 =
    // 50.
    const int afterOpening = storedCoins();
    // Runs the stored reward callback directly, so the test needs no ad to be shown.
    PrimaryAds::instance->rewardAdInfo[GameManager::XTen].rewardCallback();
    EXPECT_EQ(storedCoins(), afterOpening + 50);
    EXPECT_FALSE(result().btnNo->gameObject()->activeSelf());
    std::set<std::shared_ptr<LifeToken>> coins;
    int framesUntilLast = 0;
    for (int i = 0; i < 200 && coins.size() < 41; ++i) {
        step();
        ++framesUntilLast;
        // Prototypes are skipped because they are not part of the shower, and counting one would
        // end the loop a coin early. The tokens stay in the set, so coins that have already
        // arrived still count.
        for (MovingCoin* c : scene.findComponents<MovingCoin>(true))
            if (!c->gameObject()->isPrototype()) coins.insert(c->lifeToken());
        EXPECT_EQ(DataManager::instance->getStage(), 1);
    }
    EXPECT_EQ(coins.size(), 41u);
    // The first coin and 40 more at two frames each make 81 frames.
    EXPECT_NEAR(framesUntilLast, 81, 3) << "one coin every second frame at 60 fps";
    // Waits of 1.9 s and then 0.2 s bracket the two-second pause between the last coin and the
    // closing of the panel.
    stepSeconds(1.9);
    EXPECT_TRUE(resultOpen()) << "two seconds after the last coin";
    stepSeconds(0.2);
    EXPECT_FALSE(resultOpen());
    stepSeconds(3);
    EXPECT_EQ(stageMarker(), "Stage2");
    EXPECT_EQ(DataManager::instance->getStage(), 2);
    gm().nextStage();  // a late second call after the stage moved on is a new request...
    stepSeconds(3);
    EXPECT_EQ(DataManager::instance->getStage(), 3);
}

// Both requests arrive with no frame in between, so the second one meets a change that has just
// begun. It must be dropped, leaving the game in stage 2.
TEST_F(StageEndTest, TwoRequestsWhileLeavingAdvanceTheStageOnlyOnce) {
    gm().stageFinish();
    result().rewardNoThanks();
    gm().nextStage();
    stepSeconds(4);
    EXPECT_EQ(DataManager::instance->getStage(), 2);
    EXPECT_EQ(stageMarker(), "Stage2");
}

// Weapon 2 is stored while 5 is in the player's hands. stageFinish switches back to 2 and clears
// the random flag before it returns, but the dance and the panel come with the next frame. The
// stored value stays 2 throughout.
TEST_F(StageEndTest, StageWonWithARandomWeaponRestoresTheStoredOneAFrameBeforeTheDance) {
    Prefs::setInt("weapon", 2);
    player().weaponChange(5);
    PlayData::isRandomWeapon = true;
    gm().stageFinish();
    EXPECT_EQ(player().curAttackIndex, 2) << "back to the stored weapon at once";
    EXPECT_FALSE(PlayData::isRandomWeapon);
    EXPECT_NE(player().curState, Character::State::Dancing) << "the dance waits one frame";
    EXPECT_FALSE(resultOpen());
    step();
    EXPECT_EQ(player().curState, Character::State::Dancing);
    EXPECT_TRUE(resultOpen());
    EXPECT_EQ(Prefs::getInt("weapon"), 2);
}

TEST_F(StageEndTest, WithoutALeaderboardTheResultStillOpensAndPays) {
    scene.destroy(GxLeaderboard::instance->gameObject());
    // A frame runs after the destroy call, and the assertion then makes sure the instance really
    // reads as empty before the stage ends.
    step();
    ASSERT_FALSE(GxLeaderboard::instance);
    PlayData::takenCoin = 9;
    gm().stageFinish();
    EXPECT_TRUE(resultOpen());
    EXPECT_EQ(storedCoins(), 9);
}

// The defeat panel of the play scene opens on a death in stage mode only; in time-attack mode the
// death goes to the time-attack result instead.
TEST_F(StageEndTest, DeathInTimeAttackModeOpensNoDefeatPanel) {
    for (const PlayData::GameMode mode : {PlayData::GameMode::Stage, PlayData::GameMode::TimeAttack}) {
        const bool stageMode = mode == PlayData::GameMode::Stage;
        SCOPED_TRACE(stageMode ? "stage mode" : "time-attack mode");
        // The mode is set before the scene is loaded, so the load already sees it. The defeat
        // panel is looked up again in each round because loadPlay has run in between.
        PlayData::gameMode = mode;
        loadPlay();
        step(3);
        ASSERT_TRUE(ui().panelDead) << "the play scene holds the defeat panel";
        GameObject* defeat = ui().panelDead->gameObject();
        ASSERT_FALSE(defeat->activeInHierarchy());
        // The death count is compared with its value just before, since it carries over from the
        // first round to the second. A rise of exactly one also shows that setHP and OnPlayerDead
        // together count a single death.
        const double deaths = engine::RunSummary::number("deaths");
        player().setHP(0);
        gm().OnPlayerDead();
        step();
        EXPECT_EQ(engine::RunSummary::number("deaths"), deaths + 1);
        EXPECT_EQ(defeat->activeInHierarchy(), stageMode);
    }
}

}  // namespace
}  // namespace cycle_test

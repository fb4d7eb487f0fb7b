// A boss waking in a real arena: the banner with its name and the camera push, cut short by a touch
// or ended by game time; the large bar follows its hit points and goes with its death.
#include "CombatFixture.h"
#include "combat/BossMark.h"
#include "engine/input/InputSystem.h"
#include "engine/widgets/Canvas.h"
#include "feedback/GxBossBar.h"
#include "feedback/GxCam.h"

using namespace combat_test;
using engine::Vector3;

namespace {

// Wakes a sleeping boss by changing its state and follows what the banner, the large bar and the
// camera do in response. SetUp builds the canvas and bar first, then the camera rig, the player
// and the boss, and runs 30 frames so that everything is settled before a test begins. The tests
// then alter the boss's state, its hit points or the clock and run frames, because the display
// catches up only as the scene advances.
class BossEntranceTest : public CombatTest {
protected:
    game::Player* player = nullptr;
    game::Enemy* boss = nullptr;
    game::GxBossBar* bossBar = nullptr;
    game::GxCam* cam = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        engine::GameObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::get("templates/ui/boss_bar", &error);
        ASSERT_NE(proto, nullptr) << error;
        bossBar = scene.instantiate(*proto, canvas, false)->getComponent<game::GxBossBar>();
        cam = spawn("templates/feedback/camera_rig", {0, 0, 0})->getComponent<game::GxCam>();
        player = spawnPlayer({0, 0, -6});
        cam->target = player->gameObject();
        cam->offset = Vector3(0, 10, -8);
        boss = spawnEnemy("ogre", {0, 0, 4}, player, 10);
        run(30);
    }
    // Asks for activity in the whole hierarchy, so a banner under a hidden parent does not count
    // as shown.
    bool bannerShown() const { return bossBar->banner->activeInHierarchy(); }
    bool barShown() const { return bossBar->bar->activeInHierarchy(); }
    game::BossMark* mark() const { return boss->gameObject()->getComponent<game::BossMark>(); }
};

TEST_F(BossEntranceTest, AWakingBossGetsItsBannerAndPushThenTheBarTracksItsHitPoints) {
    ASSERT_NE(mark(), nullptr) << "the ogre template carries the boss mark";
    EXPECT_EQ(mark()->nameId, "boss_ogre");
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(barShown()) << "nothing while the boss sleeps";
    // Taken before the boss wakes, as the reference for measuring the push.
    const Vector3 rest = cam->camObj->transform().localPosition();

    boss->changeState(State::Chase);
    run(2);
    EXPECT_EQ(bossBar->shownBoss(), mark());
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(barShown());
    EXPECT_EQ(bossBar->bannerName->getText(), game::GxBossBar::bossName("boss_ogre"));
    EXPECT_FALSE(bossBar->bannerName->getText().empty());
    EXPECT_TRUE(cam->isEvent) << "the camera pushes towards the boss";
    run(20);
    const Vector3 pushed = cam->camObj->transform().position();
    // The rest position is rebuilt from where the rig is now, so the rig's own following does not
    // count as a push. The camera must be more than 0.5 units nearer to the boss than that.
    const Vector3 restWorld = cam->transform().position() + rest;
    EXPECT_LT(engine::distance(pushed, boss->transform().position()),
              engine::distance(restWorld, boss->transform().position()) - 0.5f);

    // Game time ends the entrance (here about 1.8 s); the bar stays.
    runSeconds(bossBar->entranceSeconds + 0.1);
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(cam->isEvent);
    EXPECT_EQ(cam->camObj->transform().localPosition(), Vector3(0.0f)) << "the camera is back at rest";
    EXPECT_TRUE(barShown());

    // Written straight into the stats with no hit involved, so the bar has to read the value
    // itself: a quarter of the maximum gives a fill of 0.25.
    boss->stats->curHP = boss->stats->maxHP * 0.25f;
    run(1);
    EXPECT_FLOAT_EQ(bossBar->gauge->fillAmount, 0.25f);
    boss->stats->curHP = 0;
    boss->changeState(State::DeadDown);
    run(1);
    EXPECT_FALSE(barShown()) << "the bar goes with the boss";
}

TEST_F(BossEntranceTest, ATouchSkipsTheEntranceAndNoTimeMeansNoEnd) {
    boss->changeState(State::Chase);
    run(2);
    ASSERT_TRUE(bannerShown());
    // With game time stopped the entrance waits; only play ends it.
    scene.clock().timeScale = 0;
    // Three hundred frames pass but no game time does, so an entrance counted in frames or in real
    // time would end here and fail the check.
    run(300);
    EXPECT_TRUE(bannerShown());
    scene.clock().timeScale = 1;
    engine::VirtualFinger finger(scene.system<engine::InputSystem>());
    // The touch comes only two frames into running time, far too soon for the entrance to end by
    // itself, so the banner can only have gone because of it.
    finger.press({270, 500});
    run(2);
    EXPECT_FALSE(bannerShown()) << "a touch skips the banner";
    EXPECT_FALSE(cam->isEvent);
    EXPECT_TRUE(barShown());
    finger.release();
    run(1);
    // The boss announces itself once.
    boss->changeState(State::Idle);
    run(1);
    // A second change to Chase would start the entrance again if the boss did not remember having
    // announced itself.
    boss->changeState(State::Chase);
    run(2);
    EXPECT_FALSE(bannerShown());
}

}  // namespace

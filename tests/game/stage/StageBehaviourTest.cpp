// Stage set-up, the enemy count and the end-of-fight reveal, on real enemies in a real walled stage.
#include "StageFixture.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "stage/Area.h"
#include "stage/FinishFlag.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"

namespace stage_test {
namespace {

using engine::Vector3;
using game::Area;
using game::Enemy;

// A 24 x 40 walled stage: start at z -14, one area at the origin with the given Area fields, the
// reward area and the finish flag at z 14.
std::string stageJson(const std::string& areaFields, bool withAnchor = true) {
    // The text is spliced from raw strings. areaFields follows a comma and closes the Area object,
    // so it must hold at least one JSON member and no trailing comma. The side walls are centred
    // at x ±12.5 and one unit thick, which puts their inner faces at ±12; the end walls at z ±20.5
    // give ±20. Without the anchor the area's children become an empty array.
    return R"({ "name": "TestStage",
      "components": [ { "type": "Stage", "startPos": "#Start", "rewardArea": "#RewardArea:RewardArea",
                        "finishFlag": "#FinishFlag:FinishFlag" },
                      { "type": "NavMesh" } ],
      "children": [
        { "name": "Start", "position": [0, 0, -14] },
        { "name": "WallL", "template": "templates/stage/wall", "position": [-12.5, 1.5, 0], "scale": [1, 3, 42] },
        { "name": "WallR", "template": "templates/stage/wall", "position": [12.5, 1.5, 0], "scale": [1, 3, 42] },
        { "name": "WallB", "template": "templates/stage/wall", "position": [0, 1.5, -20.5], "scale": [26, 3, 1] },
        { "name": "WallF", "template": "templates/stage/wall", "position": [0, 1.5, 20.5], "scale": [26, 3, 1] },
        { "name": "Area", "layer": "Event", "components": [
            { "type": "Area", "realTimeGen": true, "templateObj": ["@templates/fighters/enemies/thug:Enemy"],
              "eyeDir": [0, 0, -1], )" +
           areaFields + R"( },
            { "type": "BoxCollider", "isTrigger": true, "size": [24, 4, 10], "center": [0, 2, 0] } ],
          "children": [ )" +
           (withAnchor ? R"({ "name": "anchor", "position": [-4, 0, -2] })" : "") + R"( ] },
        { "name": "RewardArea", "template": "templates/stage/reward_area", "position": [0, 0, 14] },
        { "name": "FinishFlag", "template": "templates/stage/finish_flag", "position": [0, 0, 16] } ] })";
}

class StageBehaviour : public StageTest {
protected:
    // Registers the JSON under a fresh name on each call, so a test that builds several stages
    // never asks for the same template twice. Returns null if the template did not load, which is
    // why callers assert the result before using it.
    game::Stage* build(const std::string& areaFields, int n, bool withAnchor = true) {
        engine::GameObject* proto = prototype("test/stage" + std::to_string(++built_), stageJson(areaFields, withAnchor));
        return proto ? makeStage(proto, n) : nullptr;
    }
    // stageJson defines a single Area, so index 0 is the stage's whole enemy list. The stage must
    // not be null.
    Area& area(game::Stage* s) { return *s->areaList.at(0); }
    // The power is far above the hit points these tests meet, so the hit itself kills and the
    // count drops inside takeDamage. Knockback is used because a Down hit takes the other route,
    // where the death is counted later.
    static game::Damage lethal() {
        game::Damage d;
        d.power = 1e6f;
        d.damageEffect = game::DamageEffect::Knockback;
        return d;
    }
    // Positions are relative to the anchor the enemies hang under, in enemyList order. With the
    // anchor at (-4, 0, -2), a local (2, 0, 0) is (-2, 0, -2) in the world.
    std::vector<Vector3> anchorPositions(Area& a) {
        std::vector<Vector3> out;
        for (const auto& e : a.enemyList) out.push_back(e->transform().localPosition());
        return out;
    }
    int built_ = 0;
};

TEST_F(StageBehaviour, GridPlacesEnemiesUnderTheAnchorAndLevelsThem) {
    // The stored stage and the number passed to build agree, as they do in the game's own set-up,
    // so the expected level is 7 from either source.
    setStoredStage(7);
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 3, "enemyCountZ": 2, "term": 2)", 7);
    ASSERT_TRUE(s);
    Area& a = area(s);
    EXPECT_EQ(s->totalEnemyCount, 6);
    EXPECT_EQ(s->curEnemyCount, 6);
    // The grid starts on the anchor and fills x before z: 3 columns at steps of 2 give x 0, 2, 4,
    // then the second row repeats them at z 2. The order matters to this comparison, and the small
    // whole numbers compare exactly as floats.
    EXPECT_EQ(anchorPositions(a), (std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 0, 2}, {2, 0, 2}, {4, 0, 2}}));
    for (const auto& e : a.enemyList) {
        EXPECT_EQ(e->gameObject()->parent()->name, "anchor");
        EXPECT_EQ(e->curState, State::Idle);
        EXPECT_EQ(e->stats->curAttackLevel, 7);
        EXPECT_EQ(e->stats->curDefenseLevel, 7);
        EXPECT_EQ(e->myStage.get(), s);
        EXPECT_EQ(e->myArea.get(), &a);
        EXPECT_EQ(e->eyeDir, Vector3(0, 0, -1)) << "created enemies face eyeDir";
    }
    EXPECT_EQ(a.gameObject()->layerName(), "Event");
    ASSERT_TRUE(a.eventTrigger);
    EXPECT_TRUE(a.eventTrigger->isTrigger);
    EXPECT_FALSE(s->rewardArea->gameObject()->activeSelf());
    EXPECT_FALSE(s->finishFlag->gameObject()->activeSelf());
}

TEST_F(StageBehaviour, RandomAndSpecialPlacementsStayInTheRectangle) {
    // The expected totals add the grid or random enemies to the special ones: 3 * 2 = 6; 0 * 2 + 2
    // = 2, so an empty grid still yields its special enemies; and 2 * 1 + 1 + 1 = 4 with both
    // special slots in use.
    struct Case {
        const char* fields;
        int expected;
    } cases[] = {
        {R"("enemyPos": 1, "enemyCountX": 3, "enemyCountZ": 2, "areaWidth": 8, "areaDepth": 4)", 6},
        {R"("enemyPos": 0, "enemyCountX": 0, "enemyCountZ": 2, "areaWidth": 8, "areaDepth": 4,
            "limitEnemy": "@templates/fighters/enemies/brawler:Enemy", "limitEnemyCount": 2)", 2},
        {R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 1, "term": 3, "areaWidth": 8, "areaDepth": 4,
            "limitEnemy": "@templates/fighters/enemies/brawler:Enemy", "limitEnemyCount": 1,
            "limitEnemy2": "@templates/fighters/enemies/ogre:Enemy", "limitEnemyCount2": 1)", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        game::Stage* s = build(c.fields, 3);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->totalEnemyCount, c.expected);
        // The rectangle begins at the anchor and runs towards +x and +z rather than being centred
        // on it, hence the bounds 0 to 8 and 0 to 4. In the last case the grid enemies, at x 0 and
        // 3, have to fit as well.
        for (const Vector3& p : anchorPositions(area(s))) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 8);
            EXPECT_GE(p.z, 0);
            EXPECT_LE(p.z, 4);
            EXPECT_EQ(p.y, 0);
        }
        // Each case removes its stage and runs a frame before the next one is built, so stages do
        // not pile up at the origin.
        scene.destroy(s->gameObject());
        run(1);
    }
}

TEST_F(StageBehaviour, TimeAttackEnemiesAreLevelTenWhateverTheStage) {
    // The mode has to be set before build(), because levels are handed out during set-up: they are
    // checked below without a frame having run. Stage 63 makes a level taken from the stage number
    // easy to tell from the fixed 10.
    game::PlayData::gameMode = game::PlayData::GameMode::TimeAttack;
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 1, "term": 2)", 63);
    ASSERT_TRUE(s);
    for (const auto& e : area(s).enemyList) EXPECT_EQ(e->stats->curAttackLevel, 10);
}

TEST_F(StageBehaviour, GaugeFollowsTheKillsAndTheRewardAppearsOneSecondAfterTheLast) {
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 2, "term": 2)", 1);
    ASSERT_TRUE(s);
    std::vector<float> gauge;
    // The callback writes to a local vector, so the stage must not report a kill after this test's
    // body has ended.
    s->_delegateSetStageGauge = [&](float per) { gauge.push_back(per); };
    run(2);
    // The pointers are copied before the first kill, so the later loop does not depend on
    // enemyList keeping its contents while fighters die.
    std::vector<Enemy*> enemies;
    for (const auto& e : area(s).enemyList) enemies.push_back(e.get());
    ASSERT_EQ(enemies.size(), 4u);

    // The gauge is the share of enemies gone: one of four gives 0.25. It is reported from within
    // takeDamage, so no frame is needed before the checks.
    enemies[0]->takeDamage(lethal(), Vector3(0, 0, 1));
    ASSERT_EQ(gauge.size(), 1u);
    EXPECT_FLOAT_EQ(gauge[0], 0.25f);
    EXPECT_EQ(s->curEnemyCount, 3);
    run(30);
    EXPECT_EQ(s->curEnemyCount, 3) << "the death is counted once (dead and deadLate)";

    for (size_t i = 1; i < enemies.size(); ++i) enemies[i]->takeDamage(lethal(), Vector3(0, 0, 1));
    // Quarters are exact in binary floating point, so the whole sequence can be compared with ==.
    EXPECT_EQ(gauge, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(s->curEnemyCount, 0);
    // These are 57 frames, and the 0.1 s below adds 6, so the reveal has to fall between frame 58
    // and frame 63 after the last kill.
    runSeconds(0.95);
    EXPECT_FALSE(s->rewardArea->gameObject()->activeSelf()) << "not before one second";
    runSeconds(0.1);
    EXPECT_TRUE(s->rewardArea->gameObject()->activeSelf());
    EXPECT_FALSE(s->finishFlag->gameObject()->activeSelf()) << "stage mode shows the reward area only";
    run(2);
    auto* ani = s->rewardArea->gb->getComponent<engine::Animator>();
    ASSERT_TRUE(ani);
    EXPECT_TRUE(ani->currentStateIs("Base Layer.Fall")) << ani->currentStateName();
    runSeconds(4);
    EXPECT_EQ(gauge.size(), 4u) << "later deaths of the same fighters change nothing";
}

TEST_F(StageBehaviour, TimeAttackRevealsTheFinishFlagWhichStartsTheDanceOnce) {
    game::PlayData::gameMode = game::PlayData::GameMode::TimeAttack;
    // Must exist before build(), since makeStage passes GameManager::instance to Stage::init at
    // that moment.
    auto* gm = scene.createObject("GameManager")->addComponent<game::GameManager>();
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 1, "enemyCountZ": 1)", 12);
    ASSERT_TRUE(s);
    engine::GameObject* playerObject = spawn("templates/fighters/player", Vector3(0, 0, -14));
    auto* player = playerObject->getComponent<game::Player>();
    player->init();
    player->changeState(State::Decision);
    gm->player = player;
    run(2);
    area(s).enemyList[0]->takeDamage(lethal(), Vector3(0, 0, 1));
    runSeconds(1.1);
    ASSERT_TRUE(s->finishFlag->gameObject()->activeSelf());
    EXPECT_FALSE(s->rewardArea->gameObject()->activeSelf());
    playerObject->transform().setPosition(Vector3(0, 0, 16));
    run(3);
    EXPECT_TRUE(s->finishFlag->done);
    EXPECT_EQ(player->curState, State::Dancing);
    // Back to Decision, so that a second dance would show up as a changed state.
    player->changeState(State::Decision);
    // The player has to leave the flag's volume before returning; staying inside would give no new
    // entry, and the check below would prove nothing.
    playerObject->transform().setPosition(Vector3(0, 0, 10));
    run(3);
    playerObject->transform().setPosition(Vector3(0, 0, 16));
    run(3);
    EXPECT_EQ(player->curState, State::Decision) << "the flag fires once";
}

TEST_F(StageBehaviour, ALargerDecreaseThanWhatIsLeftFillsTheGaugeOnce) {
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 1, "term": 2)", 1);
    ASSERT_TRUE(s);
    std::vector<float> gauge;
    s->_delegateSetStageGauge = [&](float per) { gauge.push_back(per); };
    // Taking 5 from 2 must stop at zero: unclamped, the gauge would read 1 - (2 - 5) / 2 = 2.5.
    // The further decrease at zero must neither report again nor disturb the pending reveal.
    s->decreaseEnemyCount(5);
    s->decreaseEnemyCount(1);
    EXPECT_EQ(gauge, std::vector<float>{1.0f});
    runSeconds(1.1);
    EXPECT_TRUE(s->rewardArea->gameObject()->activeSelf());
}

TEST_F(StageBehaviour, AStageWithoutCountedEnemiesNeverClears) {
    // The grid asks for 2 * 1 enemies, but they are placed under the anchor, so without it none
    // are made and the total stays 0.
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 1)", 1, /*withAnchor=*/false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->totalEnemyCount, 0);
    int calls = 0;
    s->_delegateSetStageGauge = [&](float) { ++calls; };
    // Reports a death by hand. With a total of 0 there is no share to compute, so the gauge must
    // stay silent, the count must not go to -1, and the wait beyond one second must reveal
    // nothing.
    s->enemyDeadProcess(1);
    runSeconds(1.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s->curEnemyCount, 0);
    EXPECT_FALSE(s->rewardArea->gameObject()->activeSelf());
}

TEST_F(StageBehaviour, PlayerEnteringTheAreaSendsEveryIdleEnemyOnceAndAHitWakesTheArea) {
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 3, "enemyCountZ": 1, "term": 2)", 1);
    ASSERT_TRUE(s);
    engine::GameObject* playerObject = spawn("templates/fighters/player", Vector3(0, 0, -14));
    auto* player = playerObject->getComponent<game::Player>();
    player->init();
    player->changeState(State::Decision);
    // Targets were given at set-up from Player::instance; this player came later.
    for (const auto& e : area(s).enemyList) e->target = player;
    run(10);
    for (const auto& e : area(s).enemyList) EXPECT_EQ(e->curState, State::Idle) << "idle until the player comes";
    // The area's trigger box is 10 deep and centred on z 0, so it begins at z -5 and this spot is
    // half a unit inside. The start at z -14 is well outside.
    playerObject->transform().setPosition(Vector3(0, 0, -4.5f));
    run(3);
    Area& a = area(s);
    EXPECT_TRUE(a.isChaseStart);
    EXPECT_FALSE(a.eventTrigger->enabled()) << "the trigger goes off once the chase starts";
    for (const auto& e : a.enemyList) EXPECT_NE(e->curState, State::Idle);

    // Walking in again changes nothing.
    playerObject->transform().setPosition(Vector3(0, 0, -14));
    run(3);
    playerObject->transform().setPosition(Vector3(0, 0, -4.5f));
    run(3);
    EXPECT_TRUE(a.isChaseStart);
}

TEST_F(StageBehaviour, HittingAnIdleEnemyWakesItsWholeArea) {
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 3, "enemyCountZ": 1, "term": 2)", 1);
    ASSERT_TRUE(s);
    run(2);
    Area& a = area(s);
    game::Damage poke;
    poke.power = 1;
    // No player exists in this test, so the chase can come from the hit alone. The other two
    // enemies are checked for Chase at once, without a frame, while the one that was hit is left
    // out because its own state depends on the hit.
    a.enemyList[0]->takeDamage(poke, Vector3(0, 0, 1));
    EXPECT_TRUE(a.isChaseStart);
    EXPECT_EQ(a.enemyList[1]->curState, State::Chase);
    EXPECT_EQ(a.enemyList[2]->curState, State::Chase);
}

// The stage's crowd is sized for its enemies when it is set up, so the chase never has to grow it:
// a small stage takes little room and a stage of more than the old fixed 256 has room from the start.
TEST_F(StageBehaviour, TheStageCrowdHasRoomForExactlyItsEnemiesBeforeTheyChase) {
    // The second grid has 15 * 18 = 270 enemies. At steps of 1 from the anchor it covers x -4 to
    // 10 and z -2 to 15, which still fits inside the walls, so all of them can stand on the mesh.
    struct Case {
        const char* fields;
        int enemies;
    };
    const Case cases[] = {
        {R"("enemyPos": 0, "enemyCountX": 3, "enemyCountZ": 1, "term": 2)", 3},
        {R"("enemyPos": 0, "enemyCountX": 15, "enemyCountZ": 18, "term": 1)", 270},
    };
    engine::GameObject* playerObject = spawn("templates/fighters/player", Vector3(0, 0, -14));
    auto* player = playerObject->getComponent<game::Player>();
    player->init();
    for (const Case& c : cases) {
        game::Stage* s = build(c.fields, 1);
        ASSERT_TRUE(s);
        for (const auto& e : area(s).enemyList) e->target = player;
        auto* mesh = s->gameObject()->getComponent<engine::NavMesh>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(s->totalEnemyCount, c.enemies);
        // Read before chaseStart, so it shows the size chosen at set-up. The same check after the
        // chase has begun would differ if agents joining the mesh had enlarged the crowd.
        EXPECT_EQ(mesh->crowdCapacity(), c.enemies) << c.enemies << " enemies";
        area(s).chaseStart();
        run(2);
        int walking = 0;
        for (const auto& e : area(s).enemyList)
            if (e && e->agent && e->agent->isOnNavMesh()) ++walking;
        EXPECT_EQ(walking, c.enemies) << "every enemy of the " << c.enemies << " chases on the mesh";
        EXPECT_EQ(mesh->crowdCapacity(), c.enemies) << "the chase did not have to grow the crowd";
        scene.destroy(s->gameObject());
        run(1);
    }
}

TEST_F(StageBehaviour, AWallDeathWhileKnockedDownIsCountedByDeadLate) {
    game::Stage* s = build(R"("enemyPos": 0, "enemyCountX": 2, "enemyCountZ": 1, "term": 6)", 1);
    ASSERT_TRUE(s);
    run(2);
    Enemy* victim = area(s).enemyList[0].get();
    // Close to the front wall (z 20), facing away from it: a knock-down sends it backwards into it.
    victim->transform().setPosition(Vector3(-4, 0, 18));
    run(2);
    game::Damage knock;
    // Leaves the victim about one hit point. A wall impact costs a share of the last hit's power,
    // so with a hit this large the impact is enough to finish it.
    knock.power = victim->stats->curHP - 1;
    knock.damageEffect = game::DamageEffect::Down;
    knock.effectValue = 1000;
    knock.upperValue = 0.2f;
    ASSERT_TRUE(victim->takeDamage(knock, Vector3(0, 0, 1)));
    EXPECT_EQ(victim->curState, State::Down);
    EXPECT_EQ(s->curEnemyCount, 2) << "still alive after the hit";
    ASSERT_TRUE(runUntil([&] { return victim->stats->curHP <= 0; }, 2.0)) << "the wall hurts";
    EXPECT_EQ(s->curEnemyCount, 2) << "dead() does not run for a wall death";
    // The count falls some time after the hit points do, because this death is registered when the
    // knock-down is over; the wait therefore allows up to five seconds.
    ASSERT_TRUE(runUntil([&] { return s->curEnemyCount == 1; }, 5.0)) << "deadLate counts it";
    EXPECT_TRUE(victim->isDead);
}

}  // namespace
}  // namespace stage_test

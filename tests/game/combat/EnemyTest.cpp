// Enemies inside a real stage: waking an area with a hit, counting deaths once at the stage, coin
// drops, the pull while knocked down, wall impacts and the random head.
#include "CombatFixture.h"
#include "combat/RandomHead.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "stage/Area.h"
#include "stage/DroppedCoin.h"
#include "stage/CoinDropManager.h"
#include "stage/Stage.h"

using namespace combat_test;
using engine::Vector3;

namespace {

// The enemies here come from an area and belong to a stage, unlike those made by spawnEnemy(), so
// a hit can wake the neighbours and a death is counted. The player stands far off at z = -15, and
// the tests strike the enemies directly with takeDamage().
class EnemyTest : public CombatTest {
protected:
    game::Player* player = nullptr;
    game::Stage* stage = nullptr;
    game::Area* area = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, -15});
        // One area with three thugs in a row, its trigger volume far from the player.
        std::string error;
        // The area lies at z = 8 and its box is 4 deep, so it covers z from 6 to 10, away from the
        // player. The anchor ends up at (-2, 0, 8) in the world.
        engine::GameObject* proto = engine::TemplateStore::addFromText("test/one_area_stage", R"({
            "name": "Stage", "components": [ { "type": "Stage" } ],
            "children": [
              { "name": "Area", "position": [0, 0, 8],
                "components": [ { "type": "BoxCollider", "size": [8, 3, 4], "center": [0, 1.5, 0] },
                                { "type": "Area", "realTimeGen": true,
                                  "templateObj": ["@templates/fighters/enemies/thug"],
                                  "enemyPos": 0, "enemyCountX": 3, "enemyCountZ": 1, "term": 2 } ],
                "children": [ { "name": "anchor", "position": [-2, 0, 0] } ] } ] })",
                                                                       &error);
        ASSERT_NE(proto, nullptr) << error;
        engine::GameObject* root = scene.instantiate(*proto, {0, 0, 0}, engine::Quaternion(1, 0, 0, 0));
        stage = root->getComponent<game::Stage>();
        stage->init(nullptr, 1);
        area = root->getComponentInChildren<game::Area>();
        run(2);
    }

    // Keeps the order of the area's list and leaves out entries whose enemy is gone, so an index
    // means the same enemy only as long as none has been removed. The pointers are plain and must
    // not be kept past a removal.
    std::vector<game::Enemy*> enemies() const {
        std::vector<game::Enemy*> out;
        for (const auto& e : area->enemyList)
            if (e) out.push_back(e.get());
        return out;
    }

    static game::Damage hit(float power, game::DamageEffect effect = game::DamageEffect::Knockback) {
        game::Damage d;
        d.power = power;
        d.damageEffect = effect;
        return d;
    }
};

// Checks the links the other tests depend on: the area for waking the neighbours and the stage for
// counting deaths.
TEST_F(EnemyTest, AreaEnemiesWaitIdleWithTheirStageAreaAndTarget) {
    ASSERT_EQ(enemies().size(), 3u);
    EXPECT_EQ(stage->totalEnemyCount, 3);
    for (game::Enemy* e : enemies()) {
        EXPECT_EQ(e->curState, State::Idle);
        EXPECT_EQ(e->gameObject()->tag, "en");
        EXPECT_EQ(e->gameObject()->layerName(), "Enemy");
        EXPECT_EQ(e->target.get(), player);
        EXPECT_EQ(e->myArea.get(), area);
        EXPECT_EQ(e->myStage.get(), stage);
    }
}

// The order matters: the area sends its enemies to Chase first, and the struck one then goes on to
// Damage. The other way round, Chase would replace the stagger and the hit would show no reaction.
TEST_F(EnemyTest, HittingOneIdleEnemyWakesItsWholeAreaBeforeItsOwnReaction) {
    auto all = enemies();
    ASSERT_EQ(all.size(), 3u);
    auto& states = watch(all[0]);
    all[0]->takeDamage(hit(5), {0, 0, 1});
    EXPECT_TRUE(area->isChaseStart);
    EXPECT_EQ(states, (std::vector<State>{State::Chase, State::Damage}));
    EXPECT_EQ(all[0]->curState, State::Damage);
    EXPECT_EQ(all[1]->curState, State::Chase);
    EXPECT_EQ(all[2]->curState, State::Chase);
}

// One point more than the current hit points makes the hit lethal. The count falls from 3 to 2
// within the call, without a frame being run.
TEST_F(EnemyTest, AKillingHitCountsAtOnceAndDropsCoinsWhileTheBodyStays) {
    engine::GameObject* pool = spawn("templates/stage/coin_pool", {0, 0, 0});
    ASSERT_NE(pool, nullptr);
    game::Enemy* e = enemies()[1];
    const Vector3 at = e->transform().position();
    e->takeDamage(hit(e->stats->curHP + 1), {0, 0, 1});
    EXPECT_TRUE(e->isDead);
    EXPECT_EQ(stage->curEnemyCount, 2);
    EXPECT_TRUE(e->gameObject()) << "the body stays for its dying fall";
    int shown = 0;
    for (game::DroppedCoin* c : pool->getComponentsInChildren<game::DroppedCoin>(true)) {
        // The search also returns the pooled coins that are switched off; only the active ones
        // were dropped.
        if (!c->gameObject()->activeSelf()) continue;
        ++shown;
        EXPECT_LT(engine::distance(c->transform().position(), at), 2.0f);
    }
    EXPECT_EQ(shown, e->coinCount);
    e->changeState(State::Decision);  // a further killing hit on a counted enemy counts nothing
    // The main collider is switched on again together with the state, so that the second hit meets
    // an enemy that looks alive. Its hit points are already used up, so even 10 is a killing hit.
    e->mainCollider->setEnabled(true);
    e->takeDamage(hit(10), {0, 0, 1});
    EXPECT_EQ(stage->curEnemyCount, 2);
}

// The arena reaches 20 from its centre, so (70, 70) is off the mesh and Chase turns into DeadDown.
// No hit killed it, so the stage still counts 3 until the delayed count in Dead, and that must
// happen once only.
TEST_F(EnemyTest, AnEnemyOffTheMeshIsRemovedAndCountedOnceLater) {
    game::Enemy* e = enemies()[0];
    e->transform().setPosition({70, 0, 70});
    e->changeState(State::Chase);
    EXPECT_EQ(e->curState, State::DeadDown);
    EXPECT_EQ(stage->curEnemyCount, 3);
    runSeconds(3.05);  // 2 s falling, 1 s into Dead
    EXPECT_TRUE(e->isDead);
    EXPECT_EQ(stage->curEnemyCount, 2);
    // Only the stage is read from here on, as the enemy itself may be gone by then.
    runSeconds(1.1);
    EXPECT_EQ(stage->curEnemyCount, 2);
}

TEST_F(EnemyTest, AKnockedDownEnemyIsPulledDownHarderThanGravity) {
    game::Enemy* e = enemies()[0];
    e->takeDamage(hit(1, game::DamageEffect::Down), {0, 0, 1});
    ASSERT_EQ(e->curState, State::Down);
    // Lifted clear of the floor and stopped, so that the speed after one frame comes from the
    // downward pull alone.
    e->transform().setPosition({-2, 4, 8});
    e->rigidBody->setVelocity({0, 0, 0});
    run(1);
    const float step = scene.clock().fixedDeltaTime;
    const float vy = e->rigidBody->velocity().y;
    // The limit is 0.9 x 26.81, about 24.1 per second squared, times the step. Gravity alone gives
    // 9.81 and cannot reach it, while the tenth taken off leaves room for drag.
    EXPECT_LT(vy, -(9.81f + 17.0f) * step * 0.9f) << "gravity plus 18 per second squared";
}

TEST_F(EnemyTest, AWallImpactWhileDownFiresTheCommonEventAndWallDamage) {
    game::Enemy* e = enemies()[0];
    e->takeDamage(hit(20, game::DamageEffect::Down), {0, 0, 1});
    ASSERT_EQ(e->curState, State::Down);
    // Read after the knock-down, so the difference is the wall's part alone.
    const float hp = e->stats->curHP;
    // A wall right beside the fallen enemy.
    engine::GameObject* wall = spawn("templates/stage/wall", e->transform().position() + Vector3(0.5f, 1, 0));
    wall->transform().setLocalScale({0.2f, 2, 2});
    // Three frames let the physics report the contact. A loss of exactly 6 also means that the
    // wall hurts once and not on every frame of touching.
    run(3);
    EXPECT_FLOAT_EQ(e->stats->curHP, hp - 6) << "30 % of the 20 of the last hit";
}

TEST_F(EnemyTest, ARandomHeadShowsExactlyOneHead) {
    for (game::Enemy* e : enemies()) {
        auto* heads = e->gameObject()->getComponentInChildren<game::RandomHead>();
        ASSERT_NE(heads, nullptr);
        ASSERT_EQ(heads->head.size(), 3u);
        int shown = 0;
        // Each active head adds 1, so both no head and two heads at once fail the check below.
        for (auto& h : heads->head) shown += h->activeSelf();
        EXPECT_EQ(shown, 1);
    }
}

}  // namespace

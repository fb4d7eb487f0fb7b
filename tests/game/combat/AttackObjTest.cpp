// Attack objects as real trigger volumes on the physics layers: one-hit swings, piercing projectiles
// and deflection.
#include "CombatFixture.h"
#include "combat/AddedPower.h"
#include "combat/AttackObj.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Layers.h"

using namespace combat_test;
using engine::Vector3;
using game::AttackObj;

namespace {

// Places attack volumes and enemies in the scene, lets physics report the overlaps and reads the
// outcome from hit points, combo and whether the volume still exists. make() configures a volume
// completely before a frame runs, so its first contact already has the right layer, damage and
// attacker. The player mostly stands away at z = -12, so the volumes near the origin meet only the
// enemies placed there. Volumes are watched through Ref handles, because a hit may destroy them
// while the test still needs to ask.
class AttackObjTest : public CombatTest {
protected:
    game::Player* player = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, -12});
        run(2);
    }

    game::Enemy* standing(const Vector3& at) {
        game::Enemy* e = spawnEnemy("thug", at, player, 0);
        // 1000 hit points are far more than these attacks take, so an enemy survives and its loss
        // can be read exactly. updateStats() comes after the change so that the derived stats
        // include it.
        e->stats->bornHP = 1000;
        e->stats->updateStats();
        return e;
    }

    // Measured from the maximum, so it gives the damage taken only for an enemy that started at
    // full health.
    float lost(game::Enemy* e) const { return e->stats->maxHP - e->stats->curHP; }

    // A copy of an attack template set up the way the animation events do it.
    AttackObj* make(const std::string& name, const Vector3& at, const Vector3& dir, game::Character* attacker,
                    float power, bool pierce, float speed = 0, bool deflect = false,
                    const std::string& layer = "PlayerAttack") {
        engine::GameObject* o = spawn("templates/attacks/" + name, at);
        auto* a = o->getComponent<AttackObj>();
        game::Damage d;
        d.power = power;
        d.isPierce = pierce;
        a->setInfo(attacker, d, dir, speed, engine::Layers::index(layer), deflect);
        o->transform().setRotation(engine::lookRotation(dir));
        // Only a projectile is pushed; a melee volume has speed 0 and stays where it was placed.
        if (speed > 0) o->getComponent<engine::Rigidbody>()->addForce(dir * speed);
        // Gives the volume a lifetime of three seconds, unless a hit ends it sooner. Tests that
        // expect a piercing object to survive must finish within that time.
        scene.destroy(o, 3);
        return a;
    }
};

TEST_F(AttackObjTest, ANonPiercingSwingOverlappingTwoEnemiesHitsBothOnceAndIsGone) {
    game::Enemy* left = standing({-0.6f, 0, 1.0f});
    game::Enemy* right = standing({0.6f, 0, 1.0f});
    AttackObj* swing = make("player/sword_slash", {0, 0, 0}, {0, 0, 1}, player, 40, false);
    engine::Ref<engine::GameObject> volume = swing->gameObject();
    const float comboBefore = player->comboPower->curValue;
    run(2);
    // Both enemies lose the full 40: the first hit marks the swing for removal, but it stays until
    // the end of the frame and still reaches the second.
    EXPECT_FLOAT_EQ(lost(left), 40);
    EXPECT_FLOAT_EQ(lost(right), 40);
    EXPECT_FALSE(volume) << "gone at the end of the frame of its first hits";
    // The combo rises once per victim, so a swing through two enemies adds two increases.
    EXPECT_FLOAT_EQ(player->comboPower->curValue, comboBefore + 2 * player->comboPower->increaseValue);
    game::Enemy* late = standing({0, 0, 1.0f});
    run(5);
    EXPECT_FLOAT_EQ(lost(late), 0) << "an enemy walking in later is not hit";
}

TEST_F(AttackObjTest, APiercingProjectileHitsEveryEnemyItPasses) {
    std::vector<game::Enemy*> line;
    for (float z : {2.0f, 4.5f, 7.0f}) line.push_back(standing({0, 0, z}));
    AttackObj* shot = make("player/boomerang_spin", {0, 0, 0}, {0, 0, 1}, player, 25, true, 650);
    engine::Ref<engine::GameObject> volume = shot->gameObject();
    runSeconds(1.2);
    // Exactly 25 means one hit each: a piercing volume must not strike again while it is still
    // overlapping the same enemy.
    for (game::Enemy* e : line) EXPECT_FLOAT_EQ(lost(e), 25);
    EXPECT_TRUE(volume) << "a piercing object lives until its lifetime";
}

TEST_F(AttackObjTest, PlayerAttacksNeverTouchThePlayerAndEnemyAttacksNeverTouchEnemies) {
    // One unit from the player, so each volume overlaps both characters and only the layers decide
    // who is hit.
    game::Enemy* e = standing({0, 0, -11});
    make("player/sword_spin", player->transform().position(), {0, 0, 1}, player, 30, true);
    make("enemy/boss_stomp", e->transform().position(), {0, 0, 1}, e, 30, true, 0, false, "EnemyAttack");
    const float playerHP = player->stats->curHP;
    run(3);
    EXPECT_FLOAT_EQ(lost(e), 30) << "only the player's spin reached the enemy";
    EXPECT_FLOAT_EQ(playerHP - player->stats->curHP, 30) << "only the enemy's stomp reached the player";
}

TEST_F(AttackObjTest, DeflectionTurnsOnlyProjectilesAndKeepsTheirAttacker) {
    game::Enemy* thrower = standing({0, 0, 6});
    game::Enemy* behind = standing({0, 0, 9});
    // The rock flies from the thrower towards the player's swing.
    AttackObj* rock = make("enemy/enemy_rock", {0, 0, 5}, {0, 0, -1}, thrower, 20, false, 450, false, "EnemyAttack");
    // The control case: on the same layer and near the guard, but with speed 0, so it must keep
    // its layer while the rock changes.
    AttackObj* punch = make("enemy/enemy_punch", {0, 0, 1.2f}, {0, 0, -1}, thrower, 20, false, 0, false, "EnemyAttack");
    engine::Ref<engine::GameObject> rockObject = rock->gameObject();
    engine::Ref<engine::GameObject> punchObject = punch->gameObject();
    // The guard pierces, so a hit does not use it up before the rock arrives. Its last argument is
    // what makes it deflect.
    AttackObj* guard = make("player/sword_spin", {0, 0, 0}, {0, 0, 1}, player, 10, true, 0, true);
    guard->gameObject()->transform().setPosition({0, 0, 1.0f});
    // The wait also ends if the rock is destroyed, so the next assertion reports that case instead
    // of the layer being read from a dead object.
    ASSERT_TRUE(runUntil([&] { return !rockObject || rockObject->layerName() == "PlayerAttack"; }, 1.5));
    ASSERT_TRUE(rockObject);
    EXPECT_EQ(rock->attacker.get(), thrower) << "the rock keeps its first attacker";
    EXPECT_FLOAT_EQ(rock->damage.power, 20);
    EXPECT_EQ(punchObject->layerName(), "EnemyAttack") << "a melee volume (speed 0) is not turned";
    run(2);
    EXPECT_GT(rockObject->getComponent<engine::Rigidbody>()->velocity().z, 0) << "flying back";
    // Read only after the deflection, so anything the guard's own contacts added earlier is not
    // counted against the rock.
    const float combo = player->comboPower->curValue;
    ASSERT_TRUE(runUntil([&] { return lost(behind) > 0 || lost(thrower) > 0; }, 2));
    // Either enemy may be the one hit, so the losses are added. The rock does not pierce, so the
    // sum is one hit of its own 20, not the guard's 10.
    EXPECT_FLOAT_EQ(lost(thrower) + lost(behind), 20) << "as a player attack it hits an enemy";
    EXPECT_FLOAT_EQ(player->comboPower->curValue, combo) << "the thrower's rock adds nothing to the combo";
}

TEST_F(AttackObjTest, AnAttackWithoutAttackerStillDamagesButAddsNoCombo) {
    game::Enemy* e = standing({0, 0, 1});
    make("player/sword_spin", {0, 0, 0}, {0, 0, 1}, nullptr, 15, false);
    const float combo = player->comboPower->curValue;
    run(2);
    EXPECT_FLOAT_EQ(lost(e), 15);
    EXPECT_FLOAT_EQ(player->comboPower->curValue, combo);
}

TEST_F(AttackObjTest, ARefusedHitStillRaisesTheComboAndEndsTheSwing) {
    game::Enemy* e = standing({0, 0, 1});
    // The enemy now refuses damage, but the contact still counts: no hit points are lost, yet the
    // swing is used up and the combo rises.
    e->noDamageOn = true;
    AttackObj* swing = make("player/sword_slash", {0, 0, 0}, {0, 0, 1}, player, 15, false);
    engine::Ref<engine::GameObject> volume = swing->gameObject();
    const float combo = player->comboPower->curValue;
    run(2);
    EXPECT_FLOAT_EQ(lost(e), 0);
    EXPECT_FALSE(volume);
    EXPECT_GT(player->comboPower->curValue, combo);
}

TEST_F(AttackObjTest, ImpactEffectsAppearAtTheVictimsCentre) {
    game::Enemy* e = standing({0, 0, 1});
    make("player/fist_jab", {0, 0, 0}, {0, 0, 1}, player, 5, false);
    run(2);
    engine::GameObject* spark = nullptr;
    for (engine::GameObject* o : scene.roots())
        if (o->name == "HitSpark") spark = o;
    ASSERT_NE(spark, nullptr);
    // The effect is compared with centerPos, not with the enemy's own position, within a small
    // tolerance for rounding.
    EXPECT_NEAR(engine::distance(spark->transform().position(), e->centerPos->transform().position()), 0, 1e-4f);
}

}  // namespace

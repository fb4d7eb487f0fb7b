// The damage intake on the real engine: armour, refusals, stagger and knock-down reactions, death
// routines, wall damage and the no-damage window.
#include "CombatFixture.h"
#include "combat/PowerCharge.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Text.h"
#include "feedback/DamageText.h"
#include "feedback/DamageTextManager.h"

using namespace combat_test;
using engine::Vector3;
using game::Damage;
using game::DamageEffect;

namespace {

// The upward part of a hit, `upperValue`, keeps its default here, so a test that needs a lift sets
// it on the result. With the default effect value of 0 a hit still staggers but asks for no push,
// which keeps tests about hit points free of movement. `noDefense` lets the full power through the
// armour.
Damage makeHit(float power, DamageEffect effect = DamageEffect::Knockback, float value = 0, bool noDefense = false) {
    Damage d;
    d.power = power;
    d.damageEffect = effect;
    d.effectValue = value;
    d.noDefense = noDefense;
    return d;
}

// Each test starts with a player in Decision at z = -6 and adds its own enemies through enemy(),
// which come without a stage or area. Time passes only when a test runs frames, so whatever is
// checked straight after takeDamage() happened inside that call.
class DamageTest : public CombatTest {
protected:
    game::Player* player = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, -6});
        run(2);
    }

    // Levels of 0 and a `levelHP` of 0 leave `bornHP` as the whole of the hit points, so the
    // losses in the tests are round numbers. updateStats() has to come after both fields are set,
    // because it turns them into the current values.
    game::Enemy* enemy(const Vector3& at, float hp = 100) {
        game::Enemy* e = spawnEnemy("thug", at, player, 0);
        e->stats->bornHP = hp;
        e->stats->levelHP = 0;
        e->stats->updateStats();
        return e;
    }

    // The player in the middle of an attack (the armour of noDamageWhileAttacking applies).
    void playerAttacking() {
        // The state is entered directly instead of through attackStart(), so no attack timing can
        // refuse it. A failed ASSERT here leaves only this helper; the calling test goes on,
        // already marked as failed.
        player->changeState(State::Attack);
        ASSERT_EQ(player->curState, State::Attack);
        ASSERT_TRUE(player->noDamageWhileAttacking);
    }
};

// Five percent of 10 is 0.5, which the lower limit raises to 1; five percent of 100 is 5; with
// `noDefense` the whole 100 comes off. The hits carry a knock-back of 100, so staying in Attack
// shows that the stagger itself was dropped and was not merely too weak to notice.
TEST_F(DamageTest, AnAttackingPlayerTakesFivePercentWithAtLeastOneAndIsNotStaggered) {
    struct Case {
        float power;
        bool noDefense;
        float lost;
    };
    for (const Case c : {Case{10, false, 1}, Case{100, false, 5}, Case{100, true, 100}}) {
        // Filled up before each case so that the loss of one does not carry over into the next.
        player->setHP(player->stats->maxHP);
        playerAttacking();
        const float before = player->stats->curHP;
        EXPECT_TRUE(player->takeDamage(makeHit(c.power, DamageEffect::Knockback, 100, c.noDefense), {0, 0, 1}));
        EXPECT_FLOAT_EQ(before - player->stats->curHP, c.lost) << "hit for " << c.power;
        // The power kept for later is the reduced one, and wall damage is worked out from it.
        EXPECT_FLOAT_EQ(player->lastDamagePower, c.lost);
        EXPECT_EQ(player->curState, State::Attack) << "no stagger while attacking";
    }
    playerAttacking();
    player->takeDamage(makeHit(10, DamageEffect::Down, 100), {0, 0, 1});
    EXPECT_EQ(player->curState, State::Down) << "a knock-down still lands";
}

// 37.9 on an unarmoured enemy must show as 37, not rounded to 38, and 100 on the attacking player
// as 5, the armoured value and not the raw power.
TEST_F(DamageTest, TheDamageNumberShowsTheReducedDamageTruncated) {
    engine::GameObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    // The manager has to be in the scene before the first hit, as the numbers are shown through
    // its `instance`.
    spawn("templates/feedback/damage_numbers", {0, 0, 0})->setParent(canvas, false);
    ASSERT_TRUE(game::DamageTextManager::instance);
    game::Enemy* e = enemy({0, 0, 0});
    e->takeDamage(makeHit(37.9f), {0, 0, 1});
    playerAttacking();
    player->takeDamage(makeHit(100), {0, 0, 1});
    std::vector<std::string> shown;
    for (game::DamageText* t : scene.findComponents<game::DamageText>())
        if (t->text) shown.push_back(t->text->text);
    // The order in which the components are found does not matter after sorting. These are
    // strings, so "37" comes before "5" because the first characters are compared. The whole list
    // is compared, so an extra number would fail as well.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"37", "5"}));
}

// The refused hit is a knock-down for 30 with a strong push, so letting it through would show in
// the hit points, in the last damage and, for the enemies not already down, in the state.
TEST_F(DamageTest, RefusedHitsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(game::Enemy&)> prepare;
    };
    const Case cases[] = {
        {"knocked down", [&](game::Enemy& e) { e.changeState(State::Down, Vector3(0.0f)); }},
        {"no-damage window", [&](game::Enemy& e) { e.noDamageOn = true; }},
        {"staggered with noDamageWhileDamaging",
         [&](game::Enemy& e) {
             e.noDamageWhileDamaging = true;
             e.changeState(State::Damage);
         }},
    };
    for (const Case& c : cases) {
        game::Enemy* e = enemy({3, 0, 3});
        c.prepare(*e);
        // Read after prepare(), which has itself changed the state in two of the three cases.
        const State before = e->curState;
        EXPECT_FALSE(e->takeDamage(makeHit(30, DamageEffect::Down, 300), {0, 0, 1})) << c.name;
        EXPECT_FLOAT_EQ(e->stats->curHP, 100) << c.name;
        EXPECT_EQ(e->curState, before) << c.name;
        EXPECT_FLOAT_EQ(e->lastDamagePower, 0) << c.name;
        // The next case spawns on the same spot, so this enemy is removed and a frame is run
        // first.
        scene.destroy(e->gameObject());
        run(1);
    }
    game::Enemy* e = enemy({3, 0, 3});
    e->noDamageWhileDamaging = true;
    e->changeState(State::Damage);
    EXPECT_TRUE(e->takeDamage(makeHit(30, DamageEffect::Knockback, 0, true), {0, 0, 1})) << "noDefense passes armour";
}

// Facing and hit direction are set at right angles, +z and +x, so the axis of the resulting
// velocity tells which of the two steered the body.
TEST_F(DamageTest, AStaggerPushesAlongTheHitAndAKnockDownLaunchesAwayFromTheFacing) {
    game::Enemy* e = enemy({0, 0, 0});
    e->look({0, 0, 1});
    e->takeDamage(makeHit(1, DamageEffect::Knockback, 250), {1, 0, 0});
    EXPECT_EQ(e->curState, State::Damage);
    run(1);
    const Vector3 v = e->rigidBody->velocity();
    EXPECT_GT(v.x, 3.0f) << "250 x step / mass is 5 m/s before drag";
    EXPECT_NEAR(v.z, 0, 0.05f);

    struct Case {
        bool noAir;
        float upper;
        bool rises;
    };
    // The lift needs both an `upperValue` above 0 and `noAir` off: 0.5 rises, 0.5 with `noAir`
    // does not, and neither does 0.
    for (const Case c : {Case{false, 0.5f, true}, Case{true, 0.5f, false}, Case{false, 0, false}}) {
        game::Enemy* k = enemy({4, 0, 0});
        k->look({0, 0, 1});
        k->noAir = c.noAir;
        Damage d = makeHit(1, DamageEffect::Down, 400);
        d.upperValue = c.upper;
        k->takeDamage(d, {1, 0, 0});
        EXPECT_EQ(k->curState, State::Down);
        run(1);
        const Vector3 kv = k->rigidBody->velocity();
        EXPECT_LT(kv.z, -5.0f) << "launched opposite to the facing";
        EXPECT_NEAR(kv.x, 0, 0.05f) << "the hit direction does not steer a knock-down";
        // Only an upper limit is checked for the flat launches, so a small downward speed from
        // gravity passes.
        if (c.rises) EXPECT_GT(kv.y, 2.0f);
        else EXPECT_LT(kv.y, 0.5f);
        scene.destroy(k->gameObject());
        run(1);
    }
}

// The boss loses hit points to each effect, three times 10, while its state stays as it was. Only
// the hit that empties the hit points makes it fall.
TEST_F(DamageTest, ANoDownBossIgnoresStaggerAndKnockDownUntilALethalHit) {
    game::Enemy* boss = spawnEnemy("ogre", {0, 0, 4}, player, 0);
    ASSERT_TRUE(boss->noDown);
    boss->changeState(State::Decision);
    const float hp = boss->stats->curHP;
    for (DamageEffect effect : {DamageEffect::Knockback, DamageEffect::Down, DamageEffect::None}) {
        const State before = boss->curState;
        EXPECT_TRUE(boss->takeDamage(makeHit(10, effect, 300), {0, 0, 1}));
        EXPECT_EQ(boss->curState, before);
    }
    EXPECT_FLOAT_EQ(boss->stats->curHP, hp - 30);
    auto& states = watch(boss);
    // The power is the hit points from before the three blows, 30 more than are left, so this hit
    // is lethal. The log was attached just before it and holds nothing of the earlier hits.
    boss->takeDamage(makeHit(hp, DamageEffect::Down, 300), {0, 0, 1});
    EXPECT_EQ(states, (std::vector<State>{State::Down}));
    runSeconds(2.05);
    EXPECT_EQ(boss->curState, State::Dead);
}

// The stagger is entered first and replaced by DeadDown within the same call. Then follow about 2
// s of falling, Dead, the spheres switched off one second into Dead, and the removal of the
// object; the checks sit shortly before or after these moments, at 1.9, 2.1, 3.15, 3.65 and 4.7 s.
TEST_F(DamageTest, ALethalStaggerFallsThroughDeadDownAndIsRemoved) {
    game::Enemy* e = enemy({0, 0, 0}, 50);
    auto& states = watch(e);
    // Held as a Ref because it turns false once the object is gone. The plain pointer `e` gives no
    // such sign and must not be used after the removal.
    engine::Ref<engine::GameObject> body = e->gameObject();
    e->takeDamage(makeHit(80, DamageEffect::Knockback, 100), {0, 0, 1});
    EXPECT_EQ(states, (std::vector<State>{State::Damage, State::DeadDown}));
    EXPECT_EQ(e->curState, State::DeadDown);
    EXPECT_FALSE(e->mainCollider->enabled());
    EXPECT_TRUE(e->isDead) << "the killing hit counts the death at once";
    runSeconds(1.9);
    EXPECT_EQ(e->curState, State::DeadDown);
    runSeconds(0.2);
    EXPECT_EQ(e->curState, State::Dead);
    runSeconds(1.05);
    for (auto* s : body->getComponentsInChildren<engine::SphereCollider>(true)) EXPECT_FALSE(s->enabled());
    EXPECT_TRUE(body);
    runSeconds(0.5);
    EXPECT_LT(body->transform().position().y, -0.2f) << "without its spheres the body sinks away";
    runSeconds(1.05);
    EXPECT_FALSE(body);
}

// Unlike a lethal stagger, this one has no DeadDown: Down serves as the dying fall and leads to
// Dead instead of Getup. The checks at 1.95 s and 2.05 s enclose its length of 2 s.
TEST_F(DamageTest, ALethalKnockDownGoesToDeadWhenTheFallEnds) {
    game::Enemy* e = enemy({0, 0, 0}, 50);
    auto& states = watch(e);
    e->takeDamage(makeHit(80, DamageEffect::Down, 300), {0, 0, 1});
    EXPECT_EQ(e->curState, State::Down);
    runSeconds(1.95);
    EXPECT_EQ(e->curState, State::Down);
    runSeconds(0.1);
    EXPECT_EQ(states, (std::vector<State>{State::Down, State::Dead}));
}

// The two colliders swap roles for the time on the ground. If the foot were not switched on when
// the main collider goes off, nothing would hold the body up, which is what the lowest height
// watches for.
TEST_F(DamageTest, ASurvivedKnockDownGetsUpAndFightsOn) {
    game::Enemy* e = enemy({0, 0, 0});
    auto& states = watch(e);
    EXPECT_FALSE(e->footCollider->enabled()) << "the body stands on its main collider";
    e->takeDamage(makeHit(10, DamageEffect::Down, 300), {0, 0, 1});
    EXPECT_FALSE(e->mainCollider->enabled()) << "no further hits land while down";
    EXPECT_TRUE(e->footCollider->enabled()) << "the foot holds the body up instead";
    float lowest = 0;
    // runUntil() calls the predicate before every frame, so it also serves to sample the height
    // throughout the fall and the getting up.
    ASSERT_TRUE(runUntil([&] {
        lowest = std::min(lowest, e->transform().position().y);
        return e->curState != State::Down && e->curState != State::Getup;
    }, 6));
    EXPECT_GT(lowest, -0.05f) << "a knocked-down fighter stays on the ground";
    EXPECT_TRUE(e->mainCollider->enabled());
    EXPECT_FALSE(e->footCollider->enabled());
    // Stops the test before the indexing below if the log is too short. Further states may follow
    // Decision, so only the first three are compared.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], State::Down);
    EXPECT_EQ(states[1], State::Getup);
    EXPECT_EQ(states[2], State::Decision);
}

// A hit with no push at all is enough for both: the agent must let go of the body when the stagger
// begins, and the charge, set by hand here, drops to 0.
TEST_F(DamageTest, AHitStopsThePowerChargeAndTheChase) {
    game::Enemy* e = enemy({0, 0, 4});
    e->changeState(State::Chase);
    ASSERT_TRUE(e->agent->enabled());
    e->takeDamage(makeHit(1), {0, 0, 1});
    EXPECT_FALSE(e->agent->enabled());

    player->powerCharge->curPower = 0.5f;
    player->takeDamage(makeHit(1), {0, 0, 1});
    EXPECT_FLOAT_EQ(player->powerCharge->curPower, 0);
}

// The first wall call finds the enemy staggered and takes nothing. After the knock-down for 40 the
// second takes 0.3 x 40 = 12; the earlier hit of 20 no longer counts.
TEST_F(DamageTest, WallDamageIsThirtyPercentOfTheLastHitAndOnlyWhileDown) {
    game::Enemy* e = enemy({0, 0, 0});
    e->takeDamage(makeHit(20), {0, 0, 1});
    const float afterHit = e->stats->curHP;
    e->takeWallDamage();  // staggered, not down
    EXPECT_FLOAT_EQ(e->stats->curHP, afterHit);
    e->takeDamage(makeHit(40, DamageEffect::Down, 100), {0, 0, 1});
    const float afterDown = e->stats->curHP;
    e->takeWallDamage();
    EXPECT_FLOAT_EQ(e->stats->curHP, afterDown - 12);
}

// The hit leaves 50 - 45 = 5, and the wall takes 0.3 x 45 = 13.5, more than that. Wall damage only
// lowers the hit points, so the fall runs its 2 s, its end finds them empty and goes to Dead, and
// `isDead` follows a second later.
TEST_F(DamageTest, WallDamageThatEmptiesTheHitPointsKillsWhenTheFallEndsAndCountsLater) {
    game::Enemy* e = enemy({0, 0, 0}, 50);
    e->takeDamage(makeHit(45, DamageEffect::Down, 100), {0, 0, 1});
    e->takeWallDamage();  // 13.5 more
    EXPECT_LE(e->stats->curHP, 0);
    EXPECT_EQ(e->curState, State::Down);
    EXPECT_FALSE(e->isDead) << "no hit called dead()";
    runSeconds(2.05);
    EXPECT_EQ(e->curState, State::Dead);
    EXPECT_FALSE(e->isDead);
    runSeconds(1.05);
    EXPECT_TRUE(e->isDead) << "counted by deadLate one second into Dead";
}

// The first window runs from 0 to 1 s, the second from 0.5 s to 2.5 s. Both share one flag, so at
// 1.05 s the first has already cleared it and the hit lands, although the second would have lasted
// longer.
TEST_F(DamageTest, TheNoDamageWindowRefusesHitsForItsTimeAndTheEarlierEndWins) {
    game::Enemy* e = enemy({0, 0, 0});
    engine::LogCapture log;
    e->setNoDamage(1.0f);
    EXPECT_EQ(log.count("Begin No Damage Time"), 1u);
    EXPECT_FALSE(e->takeDamage(makeHit(5), {0, 0, 1}));
    runSeconds(0.5);
    e->setNoDamage(2.0f);  // a second window beside the first
    runSeconds(0.55);
    EXPECT_EQ(log.count("End No Damage Time"), 1u);
    EXPECT_TRUE(e->takeDamage(makeHit(5), {0, 0, 1})) << "the first window's end clears the flag";
    // 95 shows that only the second of the two hits of 5 was taken.
    EXPECT_FLOAT_EQ(e->stats->curHP, 95);
}

TEST_F(DamageTest, AttackingWhileStaggeredIsRefused) {
    game::Enemy* e = enemy({0, 0, 0});
    e->takeDamage(makeHit(1), {0, 0, 1});
    ASSERT_EQ(e->curState, State::Damage);
    // Puts the last attack far back, so that the stagger and not a recent attack is the reason for
    // the refusal.
    e->lastAttack = -100;
    e->attackStart();
    EXPECT_EQ(e->curState, State::Damage);
}

}  // namespace

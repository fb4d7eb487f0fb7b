// The event tables: damage formula, critical draw, fans of attack objects, effects and lookups.
#include "CombatFixture.h"
#include "combat/AddedPower.h"
#include "combat/AttackObj.h"
#include "combat/GxAnimationEvent.h"
#include "combat/GxAnimationEventGroup.h"
#include "engine/physics/Rigidbody.h"

using namespace combat_test;
using engine::Vector3;
using game::AttackObj;
using game::DamageInfo;
using game::GxAnimationEvent;
using game::GxEventInfo;

namespace {

// Checks how a hit's numbers are computed and how a named event turns table entries into attack
// objects and effects. The formula test calls makeDamage directly with fixed draws; the fixture
// tests mostly fill a private table under a spawned player, call animationEvent and collect the
// result with attacks(). Stats, facing and table entries must be set before the event fires,
// because the attack is built from them at that moment. Tests that fire in a loop destroy what
// they collected and run a frame, so the next round counts only its own objects. The last two
// tests use the player's common table and the model's own clip instead.
class AnimationEventTest : public CombatTest {
protected:
    game::Player* player = nullptr;
    GxAnimationEvent* table = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, 0});
        run(2);
        // A table of the player's own, with one event "test" whose entry 0 the tests fill.
        engine::GameObject* node = scene.createObject("TestTable", player->gameObject());
        table = node->addComponent<GxAnimationEvent>();
        table->id = "test";
        table->aniEventInfo.push_back({"test", {GxEventInfo{}}});
        // With power 20, no critical chance and no combo, an attack of skill 1 does exactly 20, so
        // a test can change one factor and read its effect directly.
        player->stats->power = 20;
        player->stats->critical = 0;
        player->stats->criticalDam = 0.5f;
        player->comboPower->curValue = 0;
    }

    // The reference points into nested vectors. Pushing another event onto aniEventInfo can move
    // the storage, so call entry() again instead of keeping the result.
    GxEventInfo& entry() { return table->aniEventInfo[0].aniEvent[0]; }

    // Builds a damage entry that makes one object straight ahead (way 1). Speed, life and the
    // flags keep their defaults until a test sets them.
    DamageInfo attack(const std::string& name, float skill = 1) {
        DamageInfo d;
        d.attackObj = engine::TemplateStore::get("templates/attacks/player/" + name);
        d.skillPower = skill;
        d.way = 1;
        return d;
    }

    // Searches the whole scene, whoever the attacker is. Tests that index the result rely on it
    // coming in order of creation.
    std::vector<AttackObj*> attacks() { return scene.findComponents<AttackObj>(); }
};

TEST(DamageFormula, SkillTimesPowerTimesComboTimesCriticalWithAStrictDraw) {
    struct Case {
        float skill, power, combo, critical, criticalDam, draw;
        float expected;
        bool isCri;
    };
    const Case cases[] = {
        {1.0f, 20, 0.0f, 0.0f, 0.5f, 0.0f, 20, false},   // chance 0: never critical, not even a draw of 0
        {2.0f, 20, 0.5f, 0.0f, 0.5f, 0.3f, 60, false},   // 2 x 20 x 1.5
        {2.0f, 20, 0.5f, 0.4f, 0.5f, 0.3f, 90, true},    // x 1.5 on a critical
        {1.0f, 10, 0.0f, 0.4f, 1.0f, 0.4f, 10, false},   // a draw equal to the chance is not critical
        {1.0f, 10, 0.0f, 1.0f, 1.0f, 0.999f, 20, true},
    };
    // Combo and critical damage are fractions added to one. The last row draws 0.999, below its
    // chance of 1, so 1 x 10 x 1 x (1 + 1) gives 20.
    for (const Case& c : cases) {
        DamageInfo d;
        d.skillPower = c.skill;
        // The remaining fields take no part in the formula. They get distinctive values so that a
        // field lost on the way from DamageInfo to Damage shows up below.
        d.damageEffect = game::DamageEffect::Down;
        d.effectValue = 300;
        d.upperValue = 0.4f;
        d.isPierce = true;
        d.noDefense = true;
        const game::Damage dmg = GxAnimationEvent::makeDamage(d, c.power, c.combo, c.critical, c.criticalDam, c.draw);
        EXPECT_FLOAT_EQ(dmg.power, c.expected);
        EXPECT_EQ(dmg.isCri, c.isCri);
        EXPECT_EQ(dmg.damageEffect, game::DamageEffect::Down);
        EXPECT_EQ(dmg.effectValue, 300);
        EXPECT_EQ(dmg.upperValue, 0.4f);
        EXPECT_TRUE(dmg.isPierce);
        EXPECT_TRUE(dmg.noDefense);
    }
}

TEST_F(AnimationEventTest, AnEventCreatesItsAttackWithTheAttackersStatsOfThatMoment) {
    entry().damageInfo.push_back(attack("fist_jab", 2));
    // Set after the entry was filled but before the event, so the expected 2 x 20 x 1.25 = 50
    // holds only if the combo is read when the event fires.
    player->comboPower->curValue = 0.25f;
    player->look({1, 0, 0});
    table->animationEvent("test", 0);
    auto made = attacks();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FLOAT_EQ(made[0]->damage.power, 2 * 20 * 1.25f);
    EXPECT_FALSE(made[0]->damage.isCri);
    EXPECT_EQ(made[0]->attacker.get(), player);
    EXPECT_EQ(made[0]->gameObject()->layerName(), "PlayerAttack");
    EXPECT_EQ(made[0]->damageDir, Vector3(1, 0, 0));
    // The rotation goes through floating-point maths, so the facing is compared by dot product:
    // above 0.999 means within about 2.6 degrees.
    EXPECT_GT(glm::dot(made[0]->transform().forward(), Vector3(1, 0, 0)), 0.999f);
    EXPECT_EQ(made[0]->transform().position(), player->transform().position());
}

TEST_F(AnimationEventTest, WithCriticalChanceZeroNoHitIsCriticalAndWithOneEveryHitIs) {
    entry().damageInfo.push_back(attack("fist_jab"));
    // Only the two ends of the range are tried, because there the outcome is certain whatever is
    // drawn. Forty events each give the random draw room to break that.
    for (float chance : {0.0f, 1.0f}) {
        player->stats->critical = chance;
        for (int i = 0; i < 40; ++i) table->animationEvent("test", 0);
        for (AttackObj* a : attacks()) {
            EXPECT_EQ(a->damage.isCri, chance == 1.0f);
            // A critical adds the 0.5 from SetUp: 20 x 1.5 = 30.
            EXPECT_FLOAT_EQ(a->damage.power, chance == 1.0f ? 30.0f : 20.0f);
            scene.destroy(a->gameObject());
        }
        // Lets the destroyed objects leave the scene, or the next chance would also find this
        // round's attacks and fail on their critical flag.
        run(1);
    }
}

TEST_F(AnimationEventTest, WayTwoFansStraightAndMinusTwentyDegreesAndWayThreeAddsPlusTwenty) {
    struct Case {
        int way;
        std::vector<float> angles;
    };
    // The ends matter too: way 0 makes nothing, and way 5 makes the same three objects as way 3.
    for (const Case& c : {Case{0, {}}, Case{1, {0}}, Case{2, {0, -20}}, Case{3, {0, -20, 20}}, Case{5, {0, -20, 20}}}) {
        DamageInfo d = attack("staff_orb");
        d.way = c.way;
        d.speed = 600;
        // Assigning replaces the entry of the previous case; adding to it would fire both.
        entry().damageInfo = {d};
        player->look({0, 0, 1});
        table->animationEvent("test", 0);
        auto made = attacks();
        ASSERT_EQ(made.size(), c.angles.size()) << "way " << c.way;
        for (size_t k = 0; k < made.size(); ++k) {
            const float rad = c.angles[k] * engine::kDeg2Rad;
            // Angles turn about the vertical axis from +z, so x is the sine and z the cosine. For
            // -20 degrees this is about (-0.342, 0, 0.940).
            const Vector3 expected(std::sin(rad), 0, std::cos(rad));
            EXPECT_NEAR(made[k]->damageDir.x, expected.x, 1e-4f) << "way " << c.way << " object " << k;
            EXPECT_NEAR(made[k]->damageDir.z, expected.z, 1e-4f);
            EXPECT_GT(glm::dot(made[k]->transform().forward(), expected), 0.9999f);
            scene.destroy(made[k]->gameObject());
        }
        run(1);
    }
}

TEST_F(AnimationEventTest, AProjectileIsPushedOnceAtCreationAndAMeleeVolumeStays) {
    DamageInfo shot = attack("staff_orb");
    shot.speed = 600;
    // Three seconds outlast the 31 frames run below, so neither object reaches the end of its life
    // during the measurements.
    shot.life = 3;
    DamageInfo swing = attack("fist_jab");
    swing.life = 3;
    entry().damageInfo = {shot, swing};
    player->look({0, 0, 1});
    table->animationEvent("test", 0);
    auto made = attacks();
    ASSERT_EQ(made.size(), 2u);
    engine::Ref<engine::GameObject> orb = made[0]->gameObject();
    engine::Ref<engine::GameObject> jab = made[1]->gameObject();
    run(1);
    const float step = scene.clock().fixedDeltaTime;
    // A force applied for a single physics step gives a body of mass 1 a speed of force times
    // step. Were it applied on each step, the speed would keep growing and the second check after
    // 30 more frames would fail.
    EXPECT_NEAR(orb->getComponent<engine::Rigidbody>()->velocity().z, 600 * step, 0.01f);
    run(30);
    EXPECT_NEAR(orb->getComponent<engine::Rigidbody>()->velocity().z, 600 * step, 0.01f) << "pushed once, no drag";
    EXPECT_GT(orb->transform().position().z, 4.0f);
    EXPECT_EQ(jab->transform().position(), player->transform().position());
}

TEST_F(AnimationEventTest, AttackObjectsEndAfterTheirLifeOrOneSecond) {
    DamageInfo a = attack("fist_jab");
    a.life = 0.5f;
    DamageInfo b = attack("fist_jab");
    // A life of 0 selects the default of one second, not an immediate end.
    b.life = 0;
    entry().damageInfo = {a, b};
    player->transform().setPosition({15, 0, 15});  // no one to hit
    table->animationEvent("test", 0);
    auto made = attacks();
    ASSERT_EQ(made.size(), 2u);
    // A Ref tests false once its object is destroyed, so the ends can be checked without touching
    // a dead pointer.
    engine::Ref<engine::GameObject> shortLived = made[0]->gameObject(), defaultLife = made[1]->gameObject();
    runSeconds(0.55);
    EXPECT_FALSE(shortLived);
    EXPECT_TRUE(defaultLife);
    // The total is now 1.05 s, just past the default life; at 0.55 s only the 0.5 s object had
    // ended.
    runSeconds(0.5);
    EXPECT_FALSE(defaultLife);
}

TEST_F(AnimationEventTest, UnknownNamesAndIndicesDoNothingAndTheFirstOfTwoNamesWins) {
    entry().damageInfo = {attack("fist_jab", 1)};
    GxEventInfo second;
    // The second event differs in both count and strength: if it ran, there would be two objects
    // of power 100 instead of one of 20.
    second.damageInfo = {attack("fist_jab", 5), attack("fist_jab", 5)};
    table->aniEventInfo.push_back({"test", {second}});
    table->animationEvent("nothing", 0);
    // The table's first "test" event has one entry, so index 3 is out of range. The next call
    // shows that names are matched case by case.
    table->animationEvent("test", 3);
    table->animationEvent("Test", 0);
    EXPECT_TRUE(attacks().empty());
    table->animationEvent("test", 0);
    ASSERT_EQ(attacks().size(), 1u);
    EXPECT_FLOAT_EQ(attacks()[0]->damage.power, 20);
}

TEST_F(AnimationEventTest, PlacedEffectsAreRaisedToTheirLowestHeightAndCanFollowTheirNode) {
    engine::GameObject* low = scene.createObject("Low", player->gameObject());
    low->transform().setLocalPosition({0, 0.1f, 0});
    engine::GameObject* high = scene.createObject("High", player->gameObject());
    high->transform().setLocalPosition({0, 2.0f, 0});
    engine::GameObject* fx = engine::TemplateStore::get("templates/attacks/fx/hit_spark");
    // Both effects ask for a height of at least 0.5. The node at 0.1 is too low, so its effect is
    // lifted to 0.5; the one at 2.0 is high enough and stays.
    entry().objInfo = {{fx, low, 0.5f, false}, {fx, high, 0.5f, true}};
    table->animationEvent("test", 0);
    engine::GameObject* first = nullptr;
    engine::GameObject* second = nullptr;
    // An effect that doesn't follow is a root of the scene, while a following one becomes a child
    // of its node. Where each is found is therefore part of the check.
    for (engine::GameObject* o : scene.roots())
        if (o->name == "HitSpark") first = o;
    for (engine::GameObject* c : high->children())
        if (c->name == "HitSpark") second = c;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->transform().position().y, 0.5f);
    EXPECT_EQ(second->transform().localPosition(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(second->transform().position().y, 2.0f);
}

TEST_F(AnimationEventTest, TheWallImpactRunsTheCommonTable) {
    game::GxAnimationEvent* common = player->animationEventGroup->getCommonAniEvent();
    ASSERT_NE(common, nullptr);
    const size_t before = scene.objectCount();
    common->animationEvent("coll", 0);
    // Counts objects instead of looking for a particular one, so the check does not depend on
    // which effects the common table holds.
    EXPECT_GT(scene.objectCount(), before);
}

TEST_F(AnimationEventTest, TheClipsHitFramesReachTheEventTableThroughTheModel) {
    player->look({0, 0, 1});
    player->attackStart();
    ASSERT_EQ(player->curState, State::Attack);
    bool attacked = false;
    // Stops at the first frame with an attack, since the object may be gone a few frames later.
    // Sixty frames bound the wait if the clip never raises its event.
    for (int i = 0; i < 60 && !attacked; ++i) {
        run(1);
        attacked = !attacks().empty();
    }
    ASSERT_TRUE(attacked) << "the fist clip's \"attack\" event made an attack object";
    EXPECT_EQ(attacks()[0]->attacker.get(), player);
}

}  // namespace

// A fighter's body between its navigation agent and the physics: the push of a stagger and the flight
// of a knock-down taken while walking, a knock-down into a wall, the pushing between the player and
// the enemies, and a blow reaching a walking enemy. Distances were measured on the first
// implementation, where the agent teleported a dynamic body.
#include <algorithm>
#include <cmath>
#include <limits>

#include "CombatFixture.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace combat_test;
using engine::Vector3;
using game::Damage;
using game::DamageEffect;

namespace {

// Leaves out the height, so a body in the air is measured by its place on the ground: (3, 5, 4) is
// 5 from the origin. Given a velocity and a zero vector, it yields the speed over the ground.
float horizontal(const Vector3& a, const Vector3& b) { return glm::length(engine::Vector2(a.x - b.x, a.z - b.z)); }

// The player waits in the west at x = -12, so an enemy placed further east walks towards -x. The
// tests let it get going, strike it or put the player in its way, and then measure the path of the
// body frame by frame.
class FighterBodyTest : public CombatTest {
protected:
    game::Player* player = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({-12, 0, 0});
        run(2);
    }

    // A thug walking after `target` that never attacks and outlives every blow of a test.
    game::Enemy* walker(const Vector3& at, game::Character* target) {
        game::Enemy* e = spawnEnemy("thug", at, target, 0);
        // At a million a float still resolves sixteenths, so losses of 1, 15 or 50 points are kept
        // exactly.
        e->stats->bornHP = 1e6f;
        e->stats->levelHP = 0;
        e->stats->updateStats();
        e->aggressiveLevel = 0;
        e->changeState(State::Chase);
        return e;
    }

    // Makes sure that the blow really meets a body moved by its agent; otherwise the distances
    // would be those of a standing enemy. A failed ASSERT ends this helper only, and the test goes
    // on as failed.
    void expectWalking(game::Enemy* e) {
        ASSERT_EQ(e->curState, State::Chase);
        ASSERT_TRUE(e->agent->enabled());
        ASSERT_TRUE(e->agent->isOnNavMesh());
        ASSERT_GT(horizontal(e->agent->velocity(), Vector3(0.0f)), 1.0f) << "walking when hit";
    }

    // Where the fighter stands when it is sent to `until`, hit at once with `hit` along `dir`.
    Vector3 displacementUntil(game::Enemy* e, const Damage& hit, const Vector3& dir, State until) {
        const Vector3 from = e->transform().position();
        // NaN stands for "not reached yet". If the state never comes, the result stays NaN and the
        // distance checks of the caller fail, since comparisons with NaN do not hold.
        Vector3 at(std::numeric_limits<float>::quiet_NaN());
        // Set before the hit, because states can be sent from within takeDamage(). Only the first
        // arrival is kept. It takes the place of a log made by watch() on the same fighter, as
        // there is one callback.
        e->onChangeState = [&](State s) {
            if (s == until && std::isnan(at.x)) at = e->transform().position();
        };
        EXPECT_TRUE(e->takeDamage(hit, dir));
        runUntil([&] { return !std::isnan(at.x); }, 6);
        // The callback refers to locals of this function, so it has to be removed before they go
        // out of scope.
        e->onChangeState = nullptr;
        return at - from;
    }
};

// A power of 1 keeps the damage out of the way: these tests are about how `value` pushes along the
// ground and `upper` lifts.
Damage blow(DamageEffect effect, float value, float upper = 0) {
    Damage d;
    d.power = 1;
    d.damageEffect = effect;
    d.effectValue = value;
    d.upperValue = upper;
    return d;
}

// The push is measured from the hit to the end of the stagger, when Decision is entered. Each
// distance may be off by 5 %, for 1.144 about 0.06 either way. The directions have length 1, so
// the dot product is the cosine of the angle, and 0.98 allows about 11 degrees.
TEST_F(FighterBodyTest, AStaggerTakenWhileWalkingPushesAlongTheHitAsFarAsBefore) {
    struct Case {
        float force;
        Vector3 dir;
        float distance;
    };
    const Case cases[] = {{250, {0, 0, 1}, 1.144f}, {500, {0, 0, -1}, 2.692f}, {250, {0.6f, 0, 0.8f}, 1.142f}};
    for (const Case& c : cases) {
        game::Enemy* e = walker({4, 0, 0}, player);
        // Half a second for the enemy to pick up walking speed.
        run(30);
        expectWalking(e);
        const Vector3 d = displacementUntil(e, blow(DamageEffect::Knockback, c.force), c.dir, State::Decision);
        EXPECT_NEAR(glm::length(Vector3(d.x, 0, d.z)), c.distance, 0.05f * c.distance) << "force " << c.force;
        EXPECT_GT(glm::dot(engine::normalizedOrZero(Vector3(d.x, 0, d.z)), c.dir), 0.98f) << "along the hit";
        EXPECT_NEAR(d.y, 0, 0.05f) << "stays on the ground";
        run(30);
        EXPECT_EQ(e->curState, State::Chase) << "walks again after the stagger";
        EXPECT_TRUE(e->agent->isOnNavMesh());
        scene.destroy(e->gameObject());
        run(1);
    }
}

// Here the fall itself is measured, from the hit until Down is left. The facing must be read
// before the hit, since the launch goes against the direction the enemy was walking in.
TEST_F(FighterBodyTest, AKnockDownTakenWhileWalkingFliesAwayFromTheFacingAsFarAsBefore) {
    struct Case {
        float force, upper;
        float distance;
    };
    for (const Case c : {Case{400, 0.5f, 1.829f}, Case{800, 0.3f, 4.385f}, Case{400, 0, 1.432f}}) {
        // From (4, 6) the player lies at a slant, so the way opposite to the facing is about
        // (0.94, 0.35). Its dot product with the hit direction (1, 0, 0) is only 0.94, and a
        // flight along the hit would miss the limit of 0.98 below.
        game::Enemy* e = walker({4, 0, 6}, player);
        run(30);
        expectWalking(e);
        const Vector3 facing = e->eyeDir;
        float highest = 0;
        const Vector3 from = e->transform().position();
        ASSERT_TRUE(e->takeDamage(blow(DamageEffect::Down, c.force, c.upper), {1, 0, 0}));
        ASSERT_EQ(e->curState, State::Down);
        while (e->curState == State::Down) {
            run(1);
            // Sampled on every frame, as the peak of the flight lies somewhere before the landing.
            highest = std::max(highest, e->transform().position().y);
        }
        const Vector3 d = e->transform().position() - from;
        EXPECT_NEAR(glm::length(Vector3(d.x, 0, d.z)), c.distance, 0.05f * c.distance) << "force " << c.force;
        EXPECT_GT(glm::dot(engine::normalizedOrZero(Vector3(d.x, 0, d.z)), -facing), 0.98f) << "away from the facing";
        if (c.upper > 0) EXPECT_GT(highest, 0.2f) << "rises";
        else EXPECT_LT(highest, 0.05f) << "slides";
        EXPECT_NEAR(e->transform().position().y, 0, 0.05f) << "lands";
        // After Down the enemy still has to get up and decide before it walks; only then does its
        // agent take the body back.
        runUntil([&] { return e->curState == State::Chase; }, 6);
        EXPECT_TRUE(e->agent->isOnNavMesh()) << "walks again after getting up";
        scene.destroy(e->gameObject());
        run(1);
    }
}

TEST_F(FighterBodyTest, AKnockDownIntoAWallStopsAtTheWallAndHurts) {
    // The enemy walks west after the player and is launched east, into the arena's wall at x = 20.
    game::Enemy* e = walker({16, 0, 0}, player);
    run(30);
    expectWalking(e);
    // The launch goes against the facing, so only an enemy facing west flies at the east wall.
    ASSERT_LT(e->eyeDir.x, -0.9f);
    const float hp = e->stats->curHP;
    Damage d = blow(DamageEffect::Down, 2000, 0.2f);
    d.power = 50;
    ASSERT_TRUE(e->takeDamage(d, {1, 0, 0}));
    float farthest = 0;
    while (e->curState == State::Down) {
        run(1);
        farthest = std::max(farthest, e->transform().position().x);
    }
    const float radius = e->mainCollider->radius;
    // At this speed (33 m/s) the capsule sinks into the wall for a step before it is pushed out.
    EXPECT_LT(farthest, 20 - radius + 0.35f) << "its centre never reaches the wall";
    // The measure is taken from the centre of the body, hence one radius short of the wall at 20,
    // with a small allowance for how it comes to rest.
    EXPECT_NEAR(e->transform().position().x, 20 - radius + 0.15f, 0.1f) << "rests against the wall";
    // 50 from the blow and 0.3 x 50 = 15 from the wall, 65 in all. A second wall hit in the same
    // fall would break the equality.
    EXPECT_FLOAT_EQ(e->stats->curHP, hp - 50 - 15) << "the blow and 30 % of it for the wall";
}

// Enemy and player walk at each other, head on or 0.3 apart. Head on, the player may get at most 1
// past the enemy; with the offset it may slip round, so that limit is wide.
TEST_F(FighterBodyTest, AWalkingEnemyHoldsBackThePlayerRunningIntoItAndIsNotShoved) {
    struct Case {
        float offset;  // of the player's line from the enemy's, across
        float nearestX;  // farthest the player gets in 4 s, relative to where the enemy stands
    };
    for (const Case c : {Case{0, 1.0f}, Case{0.3f, 10.0f}}) {
        // The same player serves all cases, so its place and speed are set back each time.
        player->transform().setPosition({-6, 0, c.offset});
        player->rigidBody->setVelocity(Vector3(0.0f));
        game::Enemy* e = walker({6, 0, 0}, player);
        run(2);
        player->moveDir = player->eyeDir = Vector3(1, 0, 0);
        float enemyStraysFromItsPath = 0;
        float slowest = 1e9f;
        for (int i = 0; i < 240; ++i) {
            const Vector3 before = player->transform().position();
            run(1);
            const Vector3 p = player->transform().position(), q = e->transform().position();
            // Only frames with the centres closer than 0.8 count, which is less than the two radii
            // together (0.85). If they never meet, `slowest` keeps its huge start value and the
            // check below fails.
            if (horizontal(p, q) < 0.8f) slowest = std::min(slowest, p.x - before.x);
            // The enemy may drift towards the player's line by the offset itself, so that much is
            // taken off. With 0.3 it can stray up to 0.5 before the test fails.
            enemyStraysFromItsPath = std::max(enemyStraysFromItsPath, std::abs(q.z) - std::abs(c.offset));
        }
        // The way the player covers in one frame when nothing stands in front of it.
        const float freeRun = player->stats->speed * static_cast<float>(kFrame);
        EXPECT_LT(slowest, 0.6f * freeRun) << "held back while they touch, offset " << c.offset;
        EXPECT_LT(enemyStraysFromItsPath, 0.2f) << "the player does not shove the enemy aside, offset " << c.offset;
        EXPECT_LT(player->transform().position().x - e->transform().position().x, c.nearestX) << "offset " << c.offset;
        EXPECT_EQ(player->curState, State::Decision);
        player->moveDir = Vector3(0.0f);
        scene.destroy(e->gameObject());
        run(1);
    }
}

// A walking enemy's body moves with its agent and pushes as a wall would: when the agents drove
// dynamic bodies, the player squeezed through a walking enemy (closest 0.01 head on, 0.25 a little
// to the side), which the capsules now forbid.
TEST_F(FighterBodyTest, ThePlayerCannotRunThroughAWalkingEnemy) {
    // Even the largest offset, 0.6, is below the 0.85 of both radii, so on straight lines the
    // capsules have to meet.
    for (const float offset : {0.0f, 0.3f, 0.6f}) {
        player->transform().setPosition({-6, 0, offset});
        player->rigidBody->setVelocity(Vector3(0.0f));
        game::Enemy* e = walker({6, 0, 0}, player);
        run(2);
        player->moveDir = player->eyeDir = Vector3(1, 0, 0);
        float closest = 1e9f;
        for (int i = 0; i < 240; ++i) {
            run(1);
            closest = std::min(closest, horizontal(player->transform().position(), e->transform().position()));
        }
        EXPECT_GT(closest, 0.6f) << "the capsules (0.4 + 0.45) sink in by a step of walking at most, offset " << offset;
        player->moveDir = Vector3(0.0f);
        scene.destroy(e->gameObject());
        run(1);
    }
}

// The body has one mover at a time: the agent while walking, the physics from the hit until Chase
// is entered again. Both effects are tried on the same enemy, one after the other.
TEST_F(FighterBodyTest, AWalkingEnemysBodyGoesToThePhysicsOnAHitAndBackWhenItWalksAgain) {
    game::Enemy* e = walker({4, 0, 0}, player);
    run(30);
    engine::Rigidbody* body = e->rigidBody.get();
    EXPECT_TRUE(body->drivenByAgent());
    for (const DamageEffect effect : {DamageEffect::Knockback, DamageEffect::Down}) {
        ASSERT_TRUE(e->takeDamage(blow(effect, 300), {0, 0, 1}));
        EXPECT_FALSE(body->drivenByAgent()) << "the physics moves it while it reels";
        run(3);
        // A squared speed above 1 means more than 1 m/s.
        EXPECT_GT(engine::sqrMagnitude(body->velocity()), 1.0f) << "pushed by the hit";
        ASSERT_TRUE(runUntil([&] { return e->curState == State::Chase; }, 6));
        EXPECT_TRUE(body->drivenByAgent()) << "its agent has it again";
        run(30);
    }
}

TEST_F(FighterBodyTest, AnEnemyWalkingUpToAStandingPlayerStopsShortOfItWithoutPushing) {
    player->transform().setPosition({0, 0, 0});
    player->rigidBody->setVelocity(Vector3(0.0f));
    // A few frames for the moved player to settle before the enemy sets out.
    run(5);
    game::Enemy* e = walker({6, 0, 0}, player);
    float closest = 1e9f;
    for (int i = 0; i < 240; ++i) {
        run(1);
        closest = std::min(closest, horizontal(player->transform().position(), e->transform().position()));
    }
    // 0.9 lies just above the 0.85 at which the capsules would touch.
    EXPECT_GT(closest, 0.9f) << "the capsules (0.4 + 0.45) never press";
    EXPECT_LT(closest, 1.6f) << "it comes up to the player";
    EXPECT_LT(horizontal(player->transform().position(), Vector3(0.0f)), 0.05f) << "the player is not pushed";
}

TEST_F(FighterBodyTest, EnemiesClosingOnAStandingPlayerKeepApart) {
    player->transform().setPosition({0, 0, 0});
    std::vector<game::Enemy*> enemies;
    for (int i = 0; i < 8; ++i) {
        // The factor is a quarter of pi, so the eight enemies start 45 degrees apart on a circle
        // of radius 6, with about 4.6 between neighbours.
        const float a = static_cast<float>(i) * 0.785398f;
        enemies.push_back(walker({6 * std::cos(a), 0, 6 * std::sin(a)}, player));
    }
    float closestPair = 1e9f, closestToPlayer = 1e9f;
    for (int f = 0; f < 240; ++f) {
        run(1);
        for (size_t i = 0; i < enemies.size(); ++i) {
            const Vector3 p = enemies[i]->transform().position();
            // Measured to where the player is now, as the crowd may have moved it a little.
            closestToPlayer = std::min(closestToPlayer, horizontal(p, player->transform().position()));
            // Starting at `i + 1` looks at each pair once and leaves out an enemy's distance of 0
            // to itself.
            for (size_t j = i + 1; j < enemies.size(); ++j)
                closestPair = std::min(closestPair, horizontal(p, enemies[j]->transform().position()));
        }
    }
    EXPECT_GT(closestPair, 0.7f) << "the crowd keeps them apart (enemies do not collide with each other)";
    EXPECT_GT(closestToPlayer, 0.9f) << "none presses into the player";
    EXPECT_LT(closestToPlayer, 1.2f) << "they reach the player";
    EXPECT_LT(horizontal(player->transform().position(), Vector3(0.0f)), 1.0f) << "the crowd does not shove the player far";
}

// The hit is not handed to takeDamage() here but has to come from a real attack, while the agent
// is still moving the enemy's body.
TEST_F(FighterBodyTest, ThePlayersBlowReachesAWalkingEnemy) {
    player->transform().setPosition({0, 0, 0});
    game::Enemy* e = walker({3, 0, 0}, player);
    // Lets the enemy walk into reach, for 3 s at most; the check of the agent after it confirms
    // that it has not stopped chasing.
    runUntil([&] { return horizontal(e->transform().position(), player->transform().position()) < 1.6f; }, 3);
    ASSERT_TRUE(e->agent->enabled());
    const float hp = e->stats->curHP;
    // The enemy comes from +x, so the player has to face that way before the attack starts.
    player->look({1, 0, 0});
    player->attackStart();
    ASSERT_EQ(player->curState, State::Attack);
    runUntil([&] { return e->stats->curHP < hp; }, 2);
    EXPECT_LT(e->stats->curHP, hp) << "the attack object's trigger met the enemy's body";
    EXPECT_NE(e->curState, State::Chase);
}

}  // namespace

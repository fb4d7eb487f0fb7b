// The enemy fight cycle on the real engine: decision, chase over the navigation mesh, wait and attack,
// with the two range tests, the attack delay and the facts of leaving a state.
#include "CombatFixture.h"
#include "combat/AniCallback.h"
#include "combat/RandomAttack.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace combat_test;
using engine::Vector3;

namespace {

class StateMachineTest : public CombatTest {
protected:
    game::Player* player = nullptr;

    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, 0});
        run(2);  // let time pass the start so every "later than" test can succeed
    }

    // An enemy that stays where it is put: without its agent, the chase does not move it.
    game::Enemy* standingEnemy(const Vector3& at) {
        game::Enemy* e = spawnEnemy("thug", at, player);
        scene.destroy(e->agent.get());
        e->agent.reset();
        run(1);  // the component is gone before anything else is destroyed
        return e;
    }
};

TEST_F(StateMachineTest, DecidingAtExactlyAttackRangeAttacksOrWaitsByTheDraw) {
    struct Case {
        float aggressive;
        State expected;
    };
    for (const Case c : {Case{1.0f, State::Attack}, Case{0.0f, State::Wait}}) {
        game::Enemy* e = standingEnemy({0, 0, 3});
        e->attackRange = 3.0f;
        player->transform().setPosition({0, 0, 0});
        e->transform().setPosition({0, 0, 3.0f});  // exactly attackRange from the player
        e->aggressiveLevel = c.aggressive;
        e->lastAttack = -100;
        e->changeState(State::Decision);
        EXPECT_EQ(e->curState, c.expected) << "aggressive " << c.aggressive;
        scene.destroy(e->gameObject());
        run(1);
    }
}

TEST_F(StateMachineTest, ChaseAtExactlyAttackRangeKeepsChasingAndAttacksOnlyCloser) {
    game::Enemy* e = standingEnemy({0, 0, 3.0f});
    e->attackRange = 3.0f;
    e->aggressiveLevel = 1;
    e->lastAttack = -100;
    player->rigidBody->isKinematic = true;  // the player stays exactly where it is put
    run(1);
    player->transform().setPosition({0, 0, 0});
    e->transform().setPosition({0, 0, 3.0f});
    e->changeState(State::Chase);
    runSeconds(1.0);  // four range tests at a distance equal to attackRange
    EXPECT_EQ(e->curState, State::Chase);
    e->transform().setPosition({0, 0, 2.99f});
    runSeconds(0.3);  // the next range test
    EXPECT_EQ(e->curState, State::Attack);
}

TEST_F(StateMachineTest, ChaseRunsOverTheNavigationMeshAndAttacksInRange) {
    game::Enemy* e = spawnEnemy("thug", {6, 0, 12}, player);
    e->aggressiveLevel = 1;
    e->lastAttack = -100;
    auto& states = watch(e);
    e->changeState(State::Chase);
    EXPECT_TRUE(e->agent->enabled());
    EXPECT_TRUE(e->agent->isOnNavMesh());
    ASSERT_TRUE(runUntil([&] { return e->curState == State::Attack; }, 8));
    EXPECT_LT(e->distanceToTarget(), e->attackRange);
    EXPECT_EQ(states.front(), State::Chase);
    EXPECT_TRUE(e->ani->getBool("isMove") == false || e->curState == State::Attack);
    // The chase faced the target: the model looks at the player.
    const Vector3 facing = e->mesh->transform().forward();
    EXPECT_GT(glm::dot(facing, e->directionToTarget()), 0.9f);
}

TEST_F(StateMachineTest, NeverAttacksWithZeroAggressivenessAndAlwaysWithOne) {
    player->noDamageOn = true;  // the player stays in range
    game::Enemy* calm = standingEnemy({-1, 0, 1});
    calm->aggressiveLevel = 0;
    calm->attackDelay = 0;
    auto& calmStates = watch(calm);
    calm->changeState(State::Decision);
    runSeconds(5);
    for (State s : calmStates) EXPECT_TRUE(s == State::Wait || s == State::Decision) << game::Character::stateName(s);
    EXPECT_GE(calmStates.size(), 8u);

    game::Enemy* wild = standingEnemy({1, 0, 1});
    wild->aggressiveLevel = 1;
    wild->attackDelay = 0;
    auto& wildStates = watch(wild);
    wild->changeState(State::Decision);
    runSeconds(5);
    // Right after an attack its delay has not passed (the test is strictly later), so the enemy waits;
    // every later decision attacks.
    int attacks = 0;
    for (size_t i = 0; i < wildStates.size(); ++i) {
        attacks += wildStates[i] == State::Attack;
        if (i >= 1 && i + 1 < wildStates.size() && wildStates[i] == State::Decision && wildStates[i - 1] == State::Wait) {
            EXPECT_EQ(wildStates[i + 1], State::Attack) << "at " << i;
        }
    }
    EXPECT_GE(attacks, 2);
}

TEST_F(StateMachineTest, AttackDelayCountsFromTheEndOfTheAttack) {
    game::Enemy* e = standingEnemy({0, 0, 1});
    e->aggressiveLevel = 1;
    e->attackDelay = 1.5f;
    e->lastAttack = -100;
    player->noDamageOn = true;  // keep the player out of it
    std::vector<double> starts;
    e->onChangeState = [&](State s) {
        if (s == State::Attack) starts.push_back(scene.clock().time);
    };
    e->changeState(State::Decision);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(runUntil([&] { return e->curState != State::Attack; }, 5));
    const double firstEnd = e->lastAttack;
    EXPECT_NEAR(firstEnd, scene.clock().time, 0.05);
    const double firstLength = firstEnd - starts[0];
    EXPECT_GT(firstLength, 0.3);
    ASSERT_TRUE(runUntil([&] { return starts.size() == 2; }, 6));
    // The second attack waits attackDelay after the end of the first (plus the 1 s waits it
    // passes through), not after its start.
    EXPECT_GT(starts[1] - firstEnd, 1.5);
    EXPECT_GT(starts[1] - starts[0], firstLength + 1.5);
}

TEST_F(StateMachineTest, LeavingAttackEndsRootMotionAndPutsTheFighterOnTheGround) {
    game::Enemy* e = standingEnemy({0, 0, 1});
    e->aggressiveLevel = 1;
    e->lastAttack = -100;
    e->changeState(State::Decision);
    ASSERT_EQ(e->curState, State::Attack);
    ASSERT_TRUE(runUntil([&] { return e->aniCallback->_handleByScript && e->ani->currentStateName().rfind("Base Layer.Enemy", 0) == 0; }, 1));
    e->transform().setPosition({0, 0.7f, 1});
    game::Damage hit;
    hit.power = 1;
    hit.damageEffect = game::DamageEffect::Knockback;
    e->takeDamage(hit, {0, 0, 1});
    EXPECT_EQ(e->curState, State::Damage);
    EXPECT_FALSE(e->aniCallback->_handleByScript);
    EXPECT_EQ(e->transform().position().y, 0.0f);
}

TEST_F(StateMachineTest, RootMotionMovesOnlyAttackingFighters) {
    game::AniCallbackRootMotion* cb = player->aniCallback.get();
    ASSERT_NE(cb, nullptr);
    const Vector3 before = player->transform().position();
    cb->_handleByScript = false;
    cb->onAnimatorMove({0, 0, 0.5f});
    EXPECT_EQ(player->transform().position(), before);
    cb->_handleByScript = true;
    cb->onAnimatorMove({0, 0, 0.5f});
    EXPECT_FLOAT_EQ(player->transform().position().z, before.z + 0.5f);
}

TEST_F(StateMachineTest, AttackStateHookHandsMotionToTheAnimationFromItsFirstFrame) {
    player->aniCallback->_handleByScript = false;
    player->ani->play("Sword_Attack");
    EXPECT_TRUE(player->aniCallback->_handleByScript);
}

TEST_F(StateMachineTest, LeavingDancingRestoresMovementByEitherForm) {
    player->changeState(State::Dancing);
    EXPECT_FALSE(player->moveEnable);
    EXPECT_TRUE(player->ani->getBool("isDance"));
    const int dance = player->ani->getInteger("danceType");
    EXPECT_GE(dance, 1);
    EXPECT_LE(dance, 12);
    player->changeState(State::Decision);
    EXPECT_TRUE(player->moveEnable);
    EXPECT_FALSE(player->ani->getBool("isDance"));

    player->changeState(State::Dancing);
    player->changeState(State::Down, Vector3(1, 0, 0));
    EXPECT_TRUE(player->moveEnable);
}

TEST_F(StateMachineTest, LookWithZeroDirectionKeepsTheFacing) {
    game::Enemy* e = standingEnemy({3, 0, 3});
    e->look({1, 0, 0});
    EXPECT_EQ(e->eyeDir, Vector3(1, 0, 0));
    e->look({0, 0, 0});
    EXPECT_EQ(e->eyeDir, Vector3(1, 0, 0));
    EXPECT_GT(glm::dot(e->mesh->transform().forward(), Vector3(1, 0, 0)), 0.999f);
}

TEST_F(StateMachineTest, RestartingAttackBeginsTheNewAttackFromItsFirstStep) {
    auto& states = watch(player);
    player->attackStart();
    ASSERT_EQ(player->curState, State::Attack);
    runSeconds(0.15);
    player->attackStart();
    EXPECT_EQ(player->curState, State::Attack);
    EXPECT_TRUE(player->aniCallback->_handleByScript);
    EXPECT_EQ(states, (std::vector<State>{State::Attack, State::Attack}));
    ASSERT_TRUE(runUntil([&] { return player->curState == State::Decision; }, 3));
}

TEST_F(StateMachineTest, AFighterWithoutTargetWaitsInDecisionAndStandsInChase) {
    game::Enemy* e = standingEnemy({4, 0, 4});
    e->target.reset();
    e->changeState(State::Decision);
    runSeconds(1);
    EXPECT_EQ(e->curState, State::Decision);
    e->changeState(State::Chase);
    runSeconds(1);
    EXPECT_EQ(e->curState, State::Chase);
    e->target = player;  // given a target, the waiting decision goes on
    e->changeState(State::Decision);
    run(2);
    EXPECT_NE(e->curState, State::Decision);
}

TEST_F(StateMachineTest, ADestroyedTargetIsTreatedAsMissing) {
    game::Enemy* e = spawnEnemy("thug", {0, 0, 8}, player);
    e->changeState(State::Chase);
    run(10);
    scene.destroy(player->gameObject());
    run(1);
    EXPECT_FALSE(e->target);
    runSeconds(1);
    EXPECT_EQ(e->curState, State::Chase);
}

TEST_F(StateMachineTest, AChaserOffTheNavigationMeshLeavesTheFightThroughDeadDown) {
    game::Enemy* e = spawnEnemy("thug", {60, 0, 60}, player);  // far outside the arena's mesh
    engine::LogCapture log;
    auto& states = watch(e);
    e->changeState(State::Chase);
    EXPECT_EQ(e->curState, State::DeadDown);
    EXPECT_FALSE(e->agent->enabled());
    EXPECT_EQ(log.count("네브메쉬 영역 밖 삭제"), 1u);
    runSeconds(2.1);
    EXPECT_EQ(e->curState, State::Dead);
    EXPECT_EQ(states, (std::vector<State>{State::Chase, State::DeadDown, State::Dead}));
    engine::Ref<engine::GameObject> body = e->gameObject();
    runSeconds(2.1);
    EXPECT_FALSE(body) << "removed two seconds after entering Dead";
}

TEST_F(StateMachineTest, AnEmptyRandomAttackListKeepsTheAttackAndLogsOnce) {
    game::Enemy* e = standingEnemy({0, 0, 1});
    e->randomAttack->index.clear();
    e->curAttackIndex = 1;
    e->aggressiveLevel = 1;
    e->attackDelay = 0;
    engine::LogCapture log;
    e->changeState(State::Decision);
    EXPECT_EQ(e->curState, State::Attack);
    EXPECT_EQ(e->curAttackIndex, 1);
    runSeconds(4);
    EXPECT_EQ(log.count("empty index list"), 1u);
}

TEST_F(StateMachineTest, AnAttackSetOutsideTheWeaponDataIsSkippedWithoutLooping) {
    game::Enemy* e = standingEnemy({0, 0, 1});
    scene.destroy(e->randomAttack.get());
    e->randomAttack.reset();
    e->curAttackIndex = 9;
    e->aggressiveLevel = 1;
    e->attackDelay = 0;
    engine::LogCapture log;
    e->changeState(State::Decision);
    EXPECT_EQ(e->curState, State::Attack);
    runSeconds(2);
    EXPECT_EQ(log.count("has no attack set 9"), 1u);
}

TEST_F(StateMachineTest, FightersWithoutOptionalPartsStillFight) {
    game::Enemy* e = standingEnemy({0, 0, 1});
    scene.destroy(e->randomAttack.get());
    scene.destroy(e->sound.get());
    scene.destroy(e->commonEffect.get());
    scene.destroy(e->trail.get());
    run(1);
    e->init();
    e->target = player;
    e->aggressiveLevel = 1;
    e->lastAttack = -100;
    e->changeState(State::Decision);
    game::Damage down;
    down.power = 1;
    down.damageEffect = game::DamageEffect::Down;
    runSeconds(1);
    e->takeDamage(down, {0, 0, 1});
    EXPECT_EQ(e->curState, State::Down);
    runSeconds(2.1);
    EXPECT_EQ(e->curState, State::Getup);
}

}  // namespace

// A fighter's wait on "the animation state is no longer X" lasts until the cross-fade out of X has
// ended: during the fade X is still the current state and the destination is the next one. Each case
// runs the fighter's real routine through the fighter controller and times the state from its start
// to its end against the controller's own clip lengths, exit times and fade durations.
TEST_F(StateMachineTest, FighterStatesLastUntilTheFadeOutOfTheirAnimationStateEnds) {
    struct Case {
        const char* name;
        State state;
        const char* aniState;
    };
    const engine::AnimatorController& controller = *player->ani->controllerAsset();
    auto outgoing = [&](const char* aniState) -> const engine::AnimatorTransition& {
        const int s = controller.stateIndex(aniState);
        return controller.states[static_cast<size_t>(s)].transitions.front();
    };
    auto clipSeconds = [&](const char* aniState) {
        return controller.states[static_cast<size_t>(controller.stateIndex(aniState))].clip->length;
    };
    for (const Case c : {Case{"attack", State::Attack, "Fist_Attack"}, Case{"stagger", State::Damage, "Damage"},
                         Case{"get-up", State::Getup, "Getup"}}) {
        SCOPED_TRACE(c.name);
        game::Enemy* e = standingEnemy({4, 0, 4});
        e->noDamageOn = false;
        game::Character* f = c.state == State::Attack ? static_cast<game::Character*>(player) : e;
        float speed = 1;
        if (c.state == State::Attack) {
            speed = player->playerAttackSpeed;
            player->changeState(State::Attack);
        } else if (c.state == State::Damage) {
            e->changeState(State::Damage);
        } else {
            e->changeState(State::Down, Vector3(1, 0, 0));
            ASSERT_TRUE(runUntil([&] { return e->curState == State::Getup; }, 4));
        }
        ASSERT_EQ(f->curState, c.state);
        const double start = scene.clock().time;
        const std::string full = std::string("Base Layer.") + c.aniState;
        // The fade out of the state: still current, Idle next, the fighter still waits.
        ASSERT_TRUE(runUntil([&] { return f->ani->isInTransition() && f->ani->nextStateName() == "Base Layer.Idle"; }, 4));
        EXPECT_TRUE(f->ani->currentStateIs(full)) << f->ani->currentStateName();
        EXPECT_EQ(f->curState, c.state);
        ASSERT_TRUE(runUntil([&] { return f->curState != c.state; }, 4));
        EXPECT_TRUE(f->ani->currentStateIs("Base Layer.Idle")) << f->ani->currentStateName();
        // From the routine's start: the state plays to its exit time, then fades out for the
        // transition's duration; frames add a little (the trigger is read at the next animator step,
        // exit time and fade end fall between frames, the routine sees the change a frame later).
        const engine::AnimatorTransition& out = outgoing(c.aniState);
        const double expected = out.exitTime * clipSeconds(c.aniState) / speed + out.duration;
        const double lasted = scene.clock().time - start;
        EXPECT_GE(lasted, expected - 0.5 * kFrame) << "the fade out of " << full << " belongs to the state";
        EXPECT_LE(lasted, expected + 4.5 * kFrame);
        scene.destroy(e->gameObject());
        player->changeState(State::Decision);
        run(30);
    }
}

// init hands the navigation agent the fighter's speed and body, whatever the template held: no
// turning by the agent, acceleration 8, stopping distance 0.7, no automatic off-mesh links.
TEST_F(StateMachineTest, InitGivesTheAgentTheFightersSpeedAndBody) {
    for (const char* kind : {"thug", "heavy", "ogre"}) {
        SCOPED_TRACE(kind);
        engine::GameObject* o = spawn(std::string("templates/fighters/enemies/") + kind, {5, 0, 5});
        auto* e = o->getComponent<game::Enemy>();
        engine::NavMeshAgent* a = o->getComponent<engine::NavMeshAgent>();
        ASSERT_NE(a, nullptr);
        a->speed = a->angularSpeed = a->acceleration = a->stoppingDistance = a->radius = a->height = 99;
        a->autoTraverseOffMeshLink = true;
        e->init();
        ASSERT_TRUE(e->mainCollider);
        EXPECT_GT(e->stats->speed, 0);
        EXPECT_FLOAT_EQ(a->speed, e->stats->speed);
        EXPECT_EQ(a->angularSpeed, 0);
        EXPECT_EQ(a->acceleration, 8);
        EXPECT_FLOAT_EQ(a->stoppingDistance, 0.7f);
        EXPECT_FLOAT_EQ(a->radius, e->mainCollider->radius);
        EXPECT_FLOAT_EQ(a->height, e->mainCollider->height);
        EXPECT_FALSE(a->autoTraverseOffMeshLink);
        scene.destroy(o);
        run(1);
    }
}

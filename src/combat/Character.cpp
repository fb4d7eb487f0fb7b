/*
 * Runs a fighter as a state machine whose states are coroutines: a change stops the old routine,
 * undoes what that state left switched on and starts the next. The fight cycle runs from Decision
 * to Chase, Attack or Wait and back to Decision. takeDamage breaks in from outside, lowers the hit
 * points and sends the fighter to Damage or Down, whose routines then choose between recovery and
 * death. init must run before the fight, because it finds the parts the routines work with; apart
 * from Stats these may be absent and are tested where they are used.
 */
#include "combat/Character.h"

#include <cmath>

#include "combat/AddedPower.h"
#include "combat/AniCallback.h"
#include "combat/CharacterEffect.h"
#include "combat/CharacterSound.h"
#include "combat/GxAnimationEvent.h"
#include "combat/GxAnimationEventGroup.h"
#include "combat/PowerCharge.h"
#include "combat/RandomAttack.h"
#include "combat/Stats.h"
#include "combat/TrailManager.h"
#include "combat/WarnOnce.h"
#include "combat/WeaponEvent.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/DamageTextManager.h"
#include "feedback/GxHPBar.h"
#include "feedback/GxHPBarGenerator.h"
#include "stage/Area.h"
#include "stage/Stage.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(Character);

void Character::reflect(engine::Reflector<Character>& r) {
    r.base<Base>()
        .field("comboPower", &Character::comboPower)
        .field("mesh", &Character::mesh)
        .field("damTextPos", &Character::damTextPos)
        .field("weaponData", &Character::weaponData)
        .field("idleType", &Character::idleType)
        .field("hasHPBar", &Character::hasHPBar)
        .field("noDamageWhileAttacking", &Character::noDamageWhileAttacking)
        .field("noDamageWhileDamaging", &Character::noDamageWhileDamaging)
        .field("noDamageOn", &Character::noDamageOn)
        .field("noAir", &Character::noAir)
        .field("noDown", &Character::noDown)
        .field("aggressiveLevel", &Character::aggressiveLevel)
        .field("attackRange", &Character::attackRange)
        .field("attackDelay", &Character::attackDelay)
        .field("curAttackIndex", &Character::curAttackIndex)
        .field("moveEnable", &Character::moveEnable)
        .field("footCollider", &Character::footCollider)
        .method("init", &Character::init)
        .method("characterRevive", &Character::characterRevive)
        .method("setNoDamage", &Character::setNoDamage)
        .method("attackStart", &Character::attackStart);
}

const char* Character::stateName(State s) {
    switch (s) {
        case State::Idle: return "Idle";
        case State::Decision: return "Decision";
        case State::Attack: return "Attack";
        case State::Damage: return "Damage";
        case State::DamageDone: return "DamageDone";
        case State::Down: return "Down";
        case State::Getup: return "Getup";
        case State::Chase: return "Chase";
        case State::Wait: return "Wait";
        case State::DeadDown: return "DeadDown";
        case State::Dead: return "Dead";
        case State::Revive: return "Revive";
        case State::Dancing: return "Dancing";
    }
    return "Idle";
}

// The table is indexed by the state's numeric value, so its order must follow the State
// enumerators; a value outside the range gives "OnIdle". changeStateWith uses the same name to
// start a state's routine and later to stop it.
const std::string& Character::routineName(State s) {
    static const std::string names[] = {
        "OnIdle", "OnDecision", "OnAttack", "OnDamage", "OnDamageDone", "OnDown", "OnGetup",
        "OnChase", "OnWait", "OnDeadDown", "OnDead", "OnRevive", "OnDancing",
    };
    const int i = static_cast<int>(s);
    return names[(i >= 0 && i <= static_cast<int>(State::Dancing)) ? i : 0];
}

// Links only an existing Stats. A fighter without one has none until init adds it, and takeDamage
// refuses hits in the meantime.
void Character::awake() {
    stats = gameObject()->getComponent<Stats>();
    if (stats) stats->master = this;
}

// ---- initialisation ------------------------------------------------------------------------------

void Character::findParts() {
    engine::GameObject* self = gameObject();
    stats = self->getComponent<Stats>();
    if (!stats) {
        warnOnce("stats:" + self->name, "fighter \"" + self->name + "\" has no Stats; default stats are used");
        // Adding the missing component here lets init and setUpAgent use `stats` without testing
        // it.
        stats = self->addComponent<Stats>();
    }
    stats->master = this;
    ani = self->getComponentInChildren<engine::Animator>();
    aniCallback = self->getComponentInChildren<AniCallbackRootMotion>();
    if (aniCallback) aniCallback->master = this;
    rigidBody = self->getComponentInChildren<engine::Rigidbody>();
    mainCollider = self->getComponent<engine::CapsuleCollider>();
    agent = self->getComponent<engine::NavMeshAgent>();
    powerCharge = self->getComponent<PowerCharge>();
    randomAttack = self->getComponent<RandomAttack>();
    trail = self->getComponentInChildren<TrailManager>();
    sound = self->getComponentInChildren<CharacterSound>();
    commonEffect = self->getComponentInChildren<CharacterEffect>();
    animationEventGroup = self->getComponentInChildren<GxAnimationEventGroup>();
    if (!ani) warnOnce("ani:" + self->name, "fighter \"" + self->name + "\" has no animator below it");
    if (!animationEventGroup)
        warnOnce("events:" + self->name, "fighter \"" + self->name + "\" has no GxAnimationEventGroup below it");
}

void Character::setUpAgent() {
    engine::NavMeshAgent* a = agent.get();
    if (!a) return;
    // init calls updateStats before this method, so the agent gets the speed as it stands after
    // that update.
    a->speed = stats->speed;
    a->angularSpeed = 0;  // facing is set through `mesh`, never by the agent
    a->acceleration = 8;
    a->stoppingDistance = 0.7f;
    if (mainCollider) {
        a->radius = mainCollider->radius;
        a->height = mainCollider->height;
    }
    a->autoTraverseOffMeshLink = false;
}

void Character::init() {
    findParts();
    // AniCallback sends the clip's aniEvent calls to this table; without a group it is null and
    // those calls are dropped.
    curAnimationEvent = animationEventGroup ? animationEventGroup->getAttackAniEvent(curAttackIndex) : nullptr;
    stats->updateStats();
    setUpAgent();
    eyeDir = Vector3(0, 0, 1);
    // Writing the main collider's present state back looks idle, but it also brings the foot
    // collider into line: off while the main one is on, and on when there is no main collider.
    setMainColliderEnabled(!mainCollider || mainCollider->enabled());
    if (engine::Rigidbody* body = rigidBody.get()) {
        body->useGravity = true;
        // The flag is added with |= so that constraints already set on the body are kept.
        body->constraints |= engine::FreezeRotation;
    }
    // The test of `hpbar` keeps a repeated init from asking for a second bar.
    if (hasHPBar && !hpbar)
        if (GxHPBarGenerator* gen = GxHPBarGenerator::instance.get()) hpbar = gen->createHPBar(damTextPos.get());
    aniInt("idleType", idleType);
}

void Character::setHP(float) {}

// ---- state changes -------------------------------------------------------------------------------

void Character::changeState(State newState) { changeStateWith(newState, Vector3(0.0f), 0.0f); }

void Character::changeState(State newState, Vector3 damageDir) { changeStateWith(newState, damageDir, 0.0f); }

void Character::changeState(State newState, float waitTime) { changeStateWith(newState, Vector3(0.0f), waitTime); }

// Stopping a routine means that its remaining lines never run, so anything a state must undo when
// cut short belongs here. A hit during Attack, for example, skips OnAttack's own
// setRootMotion(false), and without this call the animation would go on moving the fighter.
void Character::leaveState() {
    if (curState == State::Dancing) {
        moveEnable = true;
        aniBool("isDance", false);
    } else if (curState == State::Attack) {
        setRootMotion(false);
        putOnGround();
    }
}

// The order matters: curState still names the old state while its routine is stopped and cleaned
// up, and also while onChangeState is called, because the state routines set it themselves. A
// routine may call this on itself, as the ones below do; it is then the one being stopped, so it
// has to end without waiting again.
void Character::changeStateWith(State newState, Vector3 damageDir, float waitTime) {
    stopRoutine(routineName(curState));
    leaveState();
    if (onChangeState) onChangeState(newState);
    if (newState == State::DamageDone) return;  // a state without a routine; never entered
    startRoutine(routineName(newState), routineFor(newState, damageDir, waitTime));
}

// Only Down is given damageDir and only Wait is given waitTime; for the other states both are
// ignored.
engine::Routine Character::routineFor(State s, Vector3 damageDir, float waitTime) {
    switch (s) {
        case State::Idle: return OnIdle();
        case State::Decision: return OnDecision();
        case State::Attack: return OnAttack();
        case State::Damage: return OnDamage();
        case State::Down: return OnDown(damageDir);
        case State::Getup: return OnGetup();
        case State::Chase: return OnChase();
        case State::Wait: return OnWait(waitTime);
        case State::DeadDown: return OnDeadDown();
        case State::Dead: return OnDead();
        case State::Revive: return OnRevive();
        case State::Dancing: return OnDancing();
        case State::DamageDone: break;
    }
    return OnIdle();
}

bool Character::canMove() const {
    if (curState == State::DeadDown || curState == State::Dead) return false;
    return moveEnable;
}

void Character::look(Vector3 dir) {
    // A zero direction is ignored, so eyeDir keeps the last real facing.
    if (engine::sqrMagnitude(dir) <= 0) return;
    turnMesh(dir);
    eyeDir = dir;
}

// Callers set eyeDir and moveDir first, as OnChase and OnWait do, since both the facing and the
// "isMove" flag are taken from them.
void Character::moveUpdate() {
    if (engine::sqrMagnitude(eyeDir) > 0) turnMesh(eyeDir);
    aniBool("isMove", engine::sqrMagnitude(moveDir) > 0);
}

void Character::setTarget(Character* newTarget) { target = newTarget; }

void Character::setMyStage(Stage* newStage) { myStage = newStage; }

void Character::setMyArea(Area* newArea) { myArea = newArea; }

Vector3 Character::directionToTarget() const {
    Character* t = target.get();
    if (!t) return Vector3(0.0f);
    // The height is dropped after normalising, so the result can be shorter than 1: an offset of
    // (3, 4, 0) becomes (0.6, 0.8, 0) and then (0.6, 0, 0). A target straight above gives zero,
    // which turnMesh ignores.
    Vector3 d = engine::normalizedOrZero(t->transform().position() - transform().position());
    d.y = 0;
    return d;
}

// The distance includes the height difference. Without a target it is 0, which would pass as in
// range, so OnDecision and OnChase make sure of a target before they ask.
float Character::distanceToTarget() const {
    Character* t = target.get();
    if (!t) return 0;
    return engine::distance(transform().position(), t->transform().position());
}

// ---- the fight cycle -----------------------------------------------------------------------------

void Character::attackDecision() {
    // Both conditions must hold: the delay since the last attack has passed, and the random draw
    // lies below aggressiveLevel. At a level of 0.3 a draw of 0.25 attacks and a draw of 0.5
    // waits.
    const bool ready = engine::Time::time() > lastAttack + attackDelay;
    if (ready && aggressiveLevel > engine::Random::value()) {
        attackStart();
        return;
    }
    // Wait leads back to Decision, so a declined attack is considered again after this pause.
    changeState(State::Wait, kWaitAfterDecision);
}

void Character::attackStart() {
    // This can also be called from outside the fight cycle, so it checks the state itself. The
    // moveEnable test below refuses an attack while the fighter is dancing.
    if (curState == State::Damage || curState == State::DeadDown || curState == State::Dead) return;
    if (!moveEnable) return;
    // The index is chosen before the state change because OnAttack reads it to pick the attack
    // set.
    if (RandomAttack* ra = randomAttack.get()) curAttackIndex = ra->getAttackIndex(curAttackIndex);
    changeState(State::Attack);
}

// The routine ends after one frame and starts nothing, so the fighter stays idle until another
// call changes its state.
engine::Routine Character::OnIdle() {
    curState = State::Idle;
    co_await engine::nextFrame();
}

engine::Routine Character::OnDecision() {
    curState = State::Decision;
    // A hit during Getup leads to Damage and skips the line in OnGetup that turns the main
    // collider back on, so it is restored here.
    if (mainCollider && !mainCollider->enabled()) setMainColliderEnabled(true);
    while (!target) co_await engine::nextFrame();
    if (distanceToTarget() > attackRange) {
        changeState(State::Chase);
        co_return;
    }
    attackDecision();
}

engine::Routine Character::OnChase() {
    curState = State::Chase;
    // Starting from 0 makes the first range test due as soon as the game clock has passed one
    // interval; later tests are spaced by that interval, while steering goes on every frame.
    double lastRangeTest = 0;
    for (;;) {
        if (Character* t = target.get()) {
            if (engine::NavMeshAgent* a = agent.get()) {
                // takeDamage switches the agent off, so a fighter that returns to the chase after
                // a hit needs it back on.
                if (!a->enabled()) a->setEnabled(true);
                // An enabled agent that is off the navigation mesh cannot follow a path to its
                // target. The fighter is taken out through DeadDown, which leads to Dead and its
                // removal from the scene.
                if (a->enabled() && !a->isOnNavMesh()) {
                    a->setEnabled(false);
                    changeState(State::DeadDown);
                    engine::debugLog("네브메쉬 영역 밖 삭제");
                    co_return;
                }
                putOnGround();
                a->setDestination(t->transform().position());
            }
            eyeDir = moveDir = directionToTarget();
            moveUpdate();
            if (engine::Time::time() > lastRangeTest + kRangeTestInterval) {
                lastRangeTest = engine::Time::time();
                if (distanceToTarget() < attackRange) {
                    attackDecision();
                    co_return;
                }
            }
        }
        co_await engine::nextFrame();
    }
}

engine::Routine Character::OnWait(float waitTime) {
    curState = State::Wait;
    // Dropping the path keeps the agent from walking on to the last chase destination during the
    // wait. It is tested for being enabled because a hit may have switched it off.
    if (engine::NavMeshAgent* a = agent.get(); a && a->enabled()) a->resetPath();
    if (target) eyeDir = directionToTarget();
    moveDir = Vector3(0.0f);
    moveUpdate();
    co_await engine::seconds(waitTime);
    changeState(State::Decision);
}

engine::Routine Character::OnAttack() {
    curState = State::Attack;
    if (target) eyeDir = directionToTarget();
    moveDir = Vector3(0.0f);
    setBodyVelocity(Vector3(0.0f));
    turnMesh(eyeDir);

    const WeaponGroup* group = weaponData.group(curAttackIndex);
    if (!group) {
        warnOnce("weaponGroup:" + gameObject()->name + ":" + std::to_string(curAttackIndex),
                 "fighter \"" + gameObject()->name + "\" has no attack set " + std::to_string(curAttackIndex));
        // Waiting a frame keeps a refused attack from looping through Decision inside one call.
        co_await engine::nextFrame();
        // The refused attack counts as one, so attackDelay has to pass again before the next try.
        lastAttack = static_cast<float>(engine::Time::time());
        changeState(State::Decision);
        co_return;
    }
    AniInfo info = group->normal;
    if (PowerCharge* pc = powerCharge.get()) {
        // The charge is read before it is stopped, so a full one still selects the power animation
        // for this attack.
        if (pc->isFull) info = group->power;
        pc->powerChargeStop();
    }
    setRootMotion(true);
    aniTrigger("attack");
    aniInt("attackType", info.aniIndex);

    // Two waits are needed. The animator may take some frames to enter the state after the
    // trigger, and without the first wait the second would end at once and the attack would be
    // over before it began. OnDamage and OnGetup wait in the same way.
    const std::string fullName = "Base Layer." + info.aniStateName;
    while (!aniStateIs(fullName)) co_await engine::nextFrame();
    while (aniStateIs(fullName)) co_await engine::nextFrame();

    setRootMotion(false);
    lastAttack = static_cast<float>(engine::Time::time());
    changeState(State::Decision);
}

engine::Routine Character::OnDancing() {
    // While this is off, canMove returns false and attackStart refuses; leaveState turns it on
    // again when the dance is left.
    moveEnable = false;
    curState = State::Dancing;
    aniBool("isDance", true);
    aniInt("danceType", engine::Random::range(1, 13));
    co_await engine::nextFrame();
}

// ---- damage intake -------------------------------------------------------------------------------

bool Character::takeDamage(Damage damage, Vector3 damageDir) {
    // These two refusals are tested before noDefense, so even a hit that ignores defence has no
    // effect while they hold.
    if (noDamageOn || curState == State::Down) return false;
    if (!stats) return false;  // never initialised: nothing to take the hit
    float power = damage.power;
    if (!damage.noDefense) {
        if (curState == State::Damage && noDamageWhileDamaging) return false;
        if (curState == State::Attack && noDamageWhileAttacking) {
            // Armour scales the hit but leaves at least 1 point: a product of 0.5 is raised to 1,
            // so an armoured fighter can still be worn down.
            power = power * kArmourFactor;
            if (power < 1) power = 1;
        }
    }
    // This has to come before the reaction below, which moves the fighter out of Idle and would
    // make the test fail.
    if (myArea && curState == State::Idle) myArea->chaseStart();
    if (powerCharge) powerCharge->powerChargeStop();
    // With the agent off, path following does not work against the push that reactToHit gives the
    // body. OnChase enables it again.
    if (agent) agent->setEnabled(false);

    // The value is not clamped: 5 points less a hit of 8 leaves -3, which is why the death tests
    // use <= 0. It must be lowered before reactToHit, since the Damage and Down routines read it
    // to choose between recovery and death.
    stats->curHP = stats->curHP - power;
    if (hpbar) hpbar->updateGauge(stats->maxHP, stats->curHP);
    lastDamagePower = power;
    showDamageNumber(power);
    if (onAnyHit) onAnyHit(*this, power);

    // noDown spares a surviving fighter the push and the state change, but a killing hit goes
    // through, because the Damage and Down routines are what lead on to death.
    if (!noDown || stats->curHP <= 0) reactToHit(damage, damageDir);
    if (stats->curHP <= 0) dead();
    return true;
}

void Character::reactToHit(const Damage& damage, const Vector3& damageDir) {
    if (damage.damageEffect == DamageEffect::Down) {
        // A knockdown throws the fighter against its own facing, not along damageDir. With eyeDir
        // (0, 0, 1), upperValue 2 and effectValue 100 the force is (0, 200, -100); with noAir it
        // is (0, 0, -100).
        Vector3 dir = -eyeDir;
        if (noAir) dir.y = 0;
        else if (damage.upperValue > 0) dir.y = damage.upperValue;
        if (sound) sound->playScream();
        // Clearing the velocity first keeps the pushes of quick successive hits from adding up.
        setBodyVelocity(Vector3(0.0f));
        addBodyForce(dir * damage.effectValue);
        changeState(State::Down, damageDir);
        return;
    }
    // An armoured attack is not interrupted by a hit without the Down effect; the hit points are
    // already taken by now.
    if (curState == State::Attack && noDamageWhileAttacking) return;
    setBodyVelocity(Vector3(0.0f));
    addBodyForce(damageDir * damage.effectValue);
    // A hit taken while already in Damage stops the running routine and starts it afresh, so the
    // stagger begins again.
    changeState(State::Damage);
}

void Character::showDamageNumber(float amount) {
    engine::GameObject* at = damTextPos.get();
    DamageTextManager* texts = DamageTextManager::instance.get();
    if (!at || !texts) return;
    // The fraction is cut off, so 12.9 is shown as 12. The limit below keeps the cast within the
    // range of long long; larger values, infinity and NaN fail the comparison and are formatted as
    // floating point instead.
    const double whole = std::trunc(static_cast<double>(amount));
    const std::string text = std::fabs(whole) < 9.0e15 ? std::to_string(static_cast<long long>(whole))
                                                       : fmt::format("{:.0f}", whole);
    texts->show(0, at->transform().position(), text, engine::Color(1, 1, 1, 1));
}

// Without Stats the fighter counts as having no hit points, so the routines that ask treat it as
// dead.
float Character::currentHP() const { return stats ? stats->curHP : 0.0f; }

engine::Routine Character::OnDamage() {
    curState = State::Damage;
    // A killing hit skips the stagger animation and goes straight to the death fall.
    if (currentHP() <= 0) {
        changeState(State::DeadDown);
        co_return;
    }
    aniTrigger("damage");
    while (!aniStateIs("Base Layer.Damage")) co_await engine::nextFrame();
    while (aniStateIs("Base Layer.Damage")) co_await engine::nextFrame();
    changeState(State::Decision);
}

engine::Routine Character::OnDown(Vector3) {
    curState = State::Down;
    aniTrigger("down");
    aniInt("downType", engine::Random::range(0, 2));
    // While the fighter lies down the foot collider takes the place of the main one, until OnGetup
    // or OnDecision swaps them back.
    setMainColliderEnabled(false);
    if (trail) trail->trailOn();
    co_await engine::seconds(kDownSeconds);
    if (trail) trail->trailOff();
    // A fighter killed by the knockdown is already on the ground, so it goes to Dead directly and
    // skips the fall animation and death sound of DeadDown.
    changeState(currentHP() <= 0 ? State::Dead : State::Getup);
}

engine::Routine Character::OnGetup() {
    curState = State::Getup;
    aniTrigger("getup");
    while (!aniStateIs("Base Layer.Getup")) co_await engine::nextFrame();
    while (aniStateIs("Base Layer.Getup")) co_await engine::nextFrame();
    setMainColliderEnabled(true);
    changeState(State::Decision);
}

engine::Routine Character::OnDeadDown() {
    curState = State::DeadDown;
    setMainColliderEnabled(false);
    aniTrigger("deaddown");
    if (sound) sound->playDead();
    co_await engine::seconds(kDeadDownSeconds);
    changeState(State::Dead);
}

engine::Routine Character::OnDead() {
    curState = State::Dead;
    co_await engine::seconds(1.0);
    // This hook runs one second into Dead, while the object still exists; removal follows a second
    // later.
    deadLate();
    for (engine::SphereCollider* c : gameObject()->getComponentsInChildren<engine::SphereCollider>(true)) c->setEnabled(false);
    co_await engine::seconds(1.0);
    if (hpbar) hpbar->destroy();
    scene()->destroy(gameObject());
}

engine::Routine Character::OnRevive() { co_await engine::nextFrame(); }

void Character::characterRevive() { changeState(State::Revive); }

// This routine has a name of its own, so state changes, which stop only the current state's
// routine, do not cut the protection short.
void Character::setNoDamage(float time) { startRoutine("OnNoDamage", OnNoDamage(time)); }

engine::Routine Character::OnNoDamage(float time) {
    engine::debugLog("Begin No Damage Time");
    noDamageOn = true;
    co_await engine::seconds(time);
    engine::debugLog("End No Damage Time");
    noDamageOn = false;
}

// ---- small helpers -------------------------------------------------------------------------------

void Character::aniTrigger(const char* name) {
    if (ani) ani->setTrigger(name);
}

void Character::aniBool(const char* name, bool value) {
    if (ani) ani->setBool(name, value);
}

void Character::aniInt(const char* name, int value) {
    if (ani) ani->setInteger(name, value);
}

void Character::aniFloat(const char* name, float value) {
    if (ani) ani->setFloat(name, value);
}

bool Character::aniStateIs(const std::string& fullName) const { return ani && ani->currentStateIs(fullName); }

void Character::setRootMotion(bool on) {
    if (aniCallback) aniCallback->_handleByScript = on;
}

void Character::setBodyVelocity(const Vector3& v) {
    if (rigidBody) rigidBody->setVelocity(v);
}

void Character::addBodyForce(const Vector3& f) {
    if (rigidBody) rigidBody->addForce(f, engine::ForceMode::Force);
}

void Character::putOnGround() {
    Vector3 p = transform().position();
    // The ground is taken to be at height 0; a fighter already there is left alone, which spares a
    // transform write on each frame of a chase.
    if (p.y == 0) return;
    p.y = 0;
    transform().setPosition(p);
}

void Character::setMainColliderEnabled(bool on) {
    if (mainCollider) mainCollider->setEnabled(on);
    // The foot collider is the opposite of the main one: on true it goes off, on false it comes
    // on. With no main collider it stays on in both cases.
    if (footCollider) footCollider->setEnabled(!on || !mainCollider);
}

void Character::turnMesh(const Vector3& dir) {
    engine::GameObject* m = mesh.get();
    if (!m || engine::sqrMagnitude(dir) <= 0) return;
    // Only the mesh turns, not the fighter's root, so code that needs the facing reads eyeDir. The
    // zero test above is there because a zero vector gives no direction to look in.
    m->transform().setLocalRotation(engine::lookRotation(dir));
}

}  // namespace game

#pragma once
// The common body of every fighter, the player and all enemies. Each state has one routine named
// "On" + the state's name; changeState stops the routine of the current state and starts the one
// of the new state, whose first step (run inside changeState) writes curState. The enemy behaviour
// lives here (idle, decide, chase over the navigation mesh, wait, attack), with the damage intake
// and the knock-down, death and revive routines shared by all fighters.
#include <functional>
#include <string>

#include "combat/Base.h"
#include "combat/WeaponData.h"
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"

namespace engine {
class Animator;
class Rigidbody;
class CapsuleCollider;
class SphereCollider;
class NavMeshAgent;
}  // namespace engine

namespace game {

class AniCallbackRootMotion;
class GxAnimationEvent;
class GxAnimationEventGroup;
class Stats;
class GxHPBar;
class PowerCharge;
class TrailManager;
class RandomAttack;
class WeaponEvent;
class CharacterSound;
class CharacterEffect;
class AddedPower;
class Stage;
class Area;

class Character : public Base {
public:
    enum class State {
        Idle = 0,
        Decision = 1,
        Attack = 2,
        Damage = 3,
        DamageDone = 4,
        Down = 5,
        Getup = 6,
        Chase = 7,
        Wait = 8,
        DeadDown = 9,
        Dead = 10,
        Revive = 11,
        Dancing = 12,
    };

    static constexpr float kRangeTestInterval = 0.25f;
    static constexpr float kWaitAfterDecision = 1.0f;
    static constexpr float kDownSeconds = 2.0f;
    static constexpr float kDeadDownSeconds = 2.0f;
    static constexpr float kArmourFactor = 0.05f;
    static constexpr float kWallDamageFactor = 0.3f;

    engine::Ref<engine::Animator> ani;
    engine::Ref<AniCallbackRootMotion> aniCallback;
    engine::Ref<GxAnimationEvent> curAnimationEvent;
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<engine::CapsuleCollider> mainCollider;
    engine::Ref<Stats> stats;
    engine::Ref<GxHPBar> hpbar;
    int attackLayer = 0;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<PowerCharge> powerCharge;
    engine::Ref<TrailManager> trail;
    engine::Ref<RandomAttack> randomAttack;
    engine::Ref<WeaponEvent> weaponEvent;
    engine::Ref<CharacterSound> sound;
    engine::Ref<CharacterEffect> commonEffect;
    engine::Ref<GxAnimationEventGroup> animationEventGroup;
    engine::Ref<AddedPower> comboPower;
    State curState = State::Idle;
    engine::Ref<engine::GameObject> mesh;
    engine::Ref<engine::GameObject> damTextPos;
    engine::Ref<Character> target;
    WeaponData weaponData;
    int idleType = 0;
    bool hasHPBar = false;
    bool noDamageWhileAttacking = false;
    bool noDamageWhileDamaging = false;
    bool noDamageOn = false;
    bool noAir = false;
    bool noDown = false;
    float lastDamagePower = 0;
    engine::Ref<Stage> myStage;
    engine::Ref<Area> myArea;
    float aggressiveLevel = 0.5f;
    float attackRange = 1.5f;
    float attackDelay = 1.0f;
    int curAttackIndex = 0;
    float lastAttack = 0;
    bool moveEnable = true;
    engine::Vector3 eyeDir{0, 0, 1};
    engine::Vector3 moveDir{0.0f};
    // A solid sphere at the feet that holds the body on the ground while mainCollider is off
    // (knocked down, dying); it is off whenever mainCollider is on. Set in the template.
    engine::Ref<engine::SphereCollider> footCollider;

    // Observer of every state change, told the new state before its routine starts (tools, tests).
    std::function<void(State)> onChangeState;
    // Observer of every accepted hit on any fighter, with the damage actually taken (tools, tests).
    static inline std::function<void(Character& victim, float power)> onAnyHit;

    static void reflect(engine::Reflector<Character>& r);

    static const char* stateName(State s);
    // "On" + the state's name: the name its routine is started and stopped by.
    static const std::string& routineName(State s);

    void awake() override;

    virtual void init();
    virtual void setHP(float newHP);
    virtual void takeWallDamage() {}
    virtual void attackStart();
    bool takeDamage(Damage damage, engine::Vector3 damageDir) override;

    void changeState(State newState);
    void changeState(State newState, engine::Vector3 damageDir);
    void changeState(State newState, float waitTime);

    bool canMove() const;
    void look(engine::Vector3 dir);
    void moveUpdate();
    void setTarget(Character* newTarget);
    void setMyStage(Stage* newStage);
    void setMyArea(Area* newArea);
    void attackDecision();
    void characterRevive();
    void setNoDamage(float time);

    // Direction from this fighter to its target, normalised, then flattened; zero without a target.
    engine::Vector3 directionToTarget() const;
    float distanceToTarget() const;

protected:
    virtual engine::Routine OnDecision();
    virtual engine::Routine OnAttack();
    virtual engine::Routine OnDeadDown();
    virtual engine::Routine OnDead();
    virtual engine::Routine OnRevive();

    engine::Routine OnIdle();
    engine::Routine OnChase();
    engine::Routine OnWait(float waitTime);
    engine::Routine OnDamage();
    engine::Routine OnDown(engine::Vector3 damageDir);
    engine::Routine OnGetup();
    engine::Routine OnDancing();
    engine::Routine OnNoDamage(float time);

    // Animation parameters; skipped when the fighter has no animator.
    void aniTrigger(const char* name);
    void aniBool(const char* name, bool value);
    void aniInt(const char* name, int value);
    void aniFloat(const char* name, float value);
    bool aniStateIs(const std::string& fullName) const;

    void setRootMotion(bool on);
    void setBodyVelocity(const engine::Vector3& v);
    void addBodyForce(const engine::Vector3& f);
    void putOnGround();
    void setMainColliderEnabled(bool on);
    void turnMesh(const engine::Vector3& dir);
    void showDamageNumber(float amount);
    float currentHP() const;

private:
    void changeStateWith(State newState, engine::Vector3 damageDir, float waitTime);
    engine::Routine routineFor(State s, engine::Vector3 damageDir, float waitTime);
    void leaveState();
    void findParts();
    void setUpAgent();
    void reactToHit(const Damage& damage, const engine::Vector3& damageDir);
};

}  // namespace game

#pragma once
// Short-lived attack volumes: a trigger collider plus one of these components on the template's
// root. The creator copies the template, calls setInfo, places and launches the copy and schedules
// its destruction; the physics reports what the volume touches.
#include "combat/Damage.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace engine {
class Collider;
}

namespace game {

class Base;
class Character;

class AttackObj : public engine::Component {
public:
    enum class DamageRadius { Single = 0, Splash = 1 };
    enum class ImpactPos { EnemyCenter = 0, Center = 1, GroundCenter = 2 };

    static constexpr float kDeflectForce = 250.0f;

    DamageRadius damRadius = DamageRadius::Single;
    Damage damage;
    engine::Vector3 damageDir{0.0f};
    float speed = 0;  // above 0: a projectile, which deflecting attacks can turn back
    bool enableDeflect = false;
    engine::Ref<Character> attacker;
    engine::Ref<engine::GameObject> impactFX;
    ImpactPos impactPos = ImpactPos::EnemyCenter;
    bool isChild = false;
    bool isCamShake = false;
    bool isCamZoomIn = false;
    SoundInfo sound;
    bool oneTimePlay = true;
    bool isSoundPlay = false;

    static void reflect(engine::Reflector<AttackObj>& r);

    void setInfo(Character* _attacker, Damage d, engine::Vector3 dir, float _speed, int newlayer, bool deflect);

    virtual void triggerEnter(engine::Collider& other);
    virtual void initSpell() {}

    void onTriggerEnter(engine::Collider& other) override { triggerEnter(other); }
};

// The one kind that acts on contact: feedback, combo, damage, and gone unless piercing.
class SingleAttack : public AttackObj {
public:
    static void reflect(engine::Reflector<SingleAttack>& r) { r.base<AttackObj>(); }
    void triggerEnter(engine::Collider& other) override;

private:
    void hit(Base& victim);
    void playImpact(Base& victim);
    void playContactSound();
    void deflect(AttackObj& projectile);
};

// Designer kind kept for content; it deals no damage.
class SplashAttack : public AttackObj {
public:
    float radius = 0;
    engine::Ref<engine::GameObject> singleFX;
    bool isChildSingeFX = false;

    static void reflect(engine::Reflector<SplashAttack>& r) {
        r.base<AttackObj>()
            .field("radius", &SplashAttack::radius)
            .field("singleFX", &SplashAttack::singleFX)
            .field("isChildSingeFX", &SplashAttack::isChildSingeFX);
    }
    void triggerEnter(engine::Collider&) override {}
};

class SpellAttack : public AttackObj {
public:
    static void reflect(engine::Reflector<SpellAttack>& r) { r.base<AttackObj>(); }
};

}  // namespace game

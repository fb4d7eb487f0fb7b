/*
 * Carries an attack's damage to whatever its trigger volume touches. The creator fills the volume
 * through setInfo, and the physics then calls triggerEnter, which in SingleAttack leads to a hit
 * on a Base or to the deflection of another attack volume. The other kinds do nothing on contact.
 */
#include "combat/AttackObj.h"

#include "combat/AddedPower.h"
#include "combat/Base.h"
#include "combat/Character.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/GxCam.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(AttackObj);
KNOCKOUT_COMPONENT(SingleAttack);
KNOCKOUT_COMPONENT(SplashAttack);
KNOCKOUT_COMPONENT(SpellAttack);

void AttackObj::reflect(engine::Reflector<AttackObj>& r) {
    r.field("damRadius", &AttackObj::damRadius)
        .field("impactFX", &AttackObj::impactFX)
        .field("impactPos", &AttackObj::impactPos)
        .field("isChild", &AttackObj::isChild)
        .field("isCamShake", &AttackObj::isCamShake)
        .field("isCamZoomIn", &AttackObj::isCamZoomIn)
        .field("sound", &AttackObj::sound)
        .field("oneTimePlay", &AttackObj::oneTimePlay);
}

// Call this before the volume can touch anything: until then it has a default damage record, no
// attacker to credit and a speed of 0, which marks it as no projectile.
void AttackObj::setInfo(Character* _attacker, Damage d, engine::Vector3 dir, float _speed, int newlayer, bool deflect) {
    attacker = _attacker;
    damage = d;
    damageDir = dir;
    speed = _speed;
    enableDeflect = deflect;
    gameObject()->setLayer(newlayer);
}

void AttackObj::triggerEnter(engine::Collider&) {}

void SingleAttack::triggerEnter(engine::Collider& other) {
    engine::GameObject* otherObject = other.gameObject();
    if (!otherObject) return;
    // Victims are looked for first, so an object with both a Base and an AttackObj is hit, not
    // deflected.
    if (Base* victim = otherObject->getComponent<Base>()) {
        hit(*victim);
        return;
    }
    if (!enableDeflect) return;
    if (AttackObj* projectile = otherObject->getComponent<AttackObj>()) deflect(*projectile);
}

void SingleAttack::hit(Base& victim) {
    playImpact(victim);
    if (GxCam* cam = GxCam::instance.get()) {
        if (isCamShake) cam->shake();
        if (isCamZoomIn) cam->zoomin();
    }
    playContactSound();
    // The combo grows on contact even when the victim refuses the damage. This hit is not
    // strengthened by it, since its damage record was fixed in setInfo.
    if (Character* a = attacker.get())
        if (AddedPower* combo = a->comboPower.get()) combo->addValue();
    victim.takeDamage(damage, damageDir);
    if (!damage.isPierce) scene()->destroy(gameObject());
}

void SingleAttack::playImpact(Base& victim) {
    if (!impactFX) return;
    engine::GameObject* center = victim.centerPos.get();
    const bool atVictim = impactPos == ImpactPos::EnemyCenter;
    // Center and GroundCenter are treated alike: both put the effect at the volume's own position.
    const engine::Vector3 at = atVictim ? victim.centerPosition() : transform().position();
    engine::GameObject* copy = scene()->instantiate(*impactFX, at, engine::Quaternion(1, 0, 0, 0));
    if (isChild && atVictim && center) {
        copy->setParent(center, true);
        copy->transform().setLocalPosition(engine::Vector3(0.0f));
    }
}

void SingleAttack::playContactSound() {
    if (!sound.snd) return;
    // A piercing volume that passes through three victims plays its sound once when oneTimePlay is
    // set, otherwise three times.
    if (oneTimePlay) {
        if (isSoundPlay) return;
        isSoundPlay = true;
    }
    if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(sound);
}

void SingleAttack::deflect(AttackObj& projectile) {
    if (projectile.speed <= 0) return;
    engine::GameObject* o = projectile.gameObject();
    o->setLayer(std::string("PlayerAttack"));
    if (auto* body = o->getComponent<engine::Rigidbody>()) {
        // The old velocity is cleared first, so that the push against the projectile's forward
        // axis alone sets its new course.
        body->setVelocity(engine::Vector3(0.0f));
        body->addForce(-o->transform().forward() * kDeflectForce, engine::ForceMode::Force);
    }
}

}  // namespace game

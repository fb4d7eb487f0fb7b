/*
 * Turns a knocked-down field object into a projectile that explodes. takeDamage starts OnShoot,
 * which sets isExp, switches the layer, launches the body and then waits out the fuse. Either the
 * fuse or the first collision after launch leads to OnExplosion, which spawns the effect and a
 * short-lived attack copy and destroys the object.
 */
#include "stage/FieldObj.h"

#include "combat/AttackObj.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "stage/CheckPoint.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(FieldObj);

void FieldObj::reflect(engine::Reflector<FieldObj>& r) {
    r.base<Base>()
        .field("collision", &FieldObj::collision)
        .field("expFX", &FieldObj::expFX)
        .field("isVibWhenExplosion", &FieldObj::isVibWhenExplosion)
        .field("sound", &FieldObj::sound);
}

void FieldObj::awake() {
    gameObject()->setLayer(std::string("FieldObj"));
    rigidBody = getComponent<engine::Rigidbody>();
}

bool FieldObj::takeDamage(Damage damage, Vector3 damageDir) {
    // Only a Down hit launches the object; other hits also return true but change nothing.
    if (damage.damageEffect == DamageEffect::Down) startRoutine("OnShoot", OnShoot(damageDir));
    return true;
}

engine::Routine FieldObj::OnShoot(Vector3 damDir) {
    // Set before the force is applied, so contacts count from the launch on; until then
    // onCollisionEnter ignores them, for example while the object rests on the ground.
    isExp = true;
    gameObject()->setLayer(std::string("PlayerAttack"));
    if (engine::Rigidbody* body = rigidBody.get()) {
        body->useGravity = false;
        body->drag = 0;
        body->angularDrag = 0.05f;
        body->mass = 1;
        body->addForce(damDir * kLaunchForce, engine::ForceMode::Force);
    }
    co_await engine::seconds(kFuseSeconds);
    startRoutine("OnExplosion", OnExplosion());
}

void FieldObj::onCollisionEnter(engine::Collision&) {
    if (isCol || !isExp) return;
    isCol = true;
    // Cancels the pending fuse, which could otherwise start a second explosion; isCol does the
    // same for further contacts.
    stopAllRoutines();
    startRoutine("OnExplosion", OnExplosion());
}

// Power grows with the stage number: stage 3 gives 3 * 100 = 300, while the effect and upper
// values stay fixed.
Damage FieldObj::explosionDamage(int n) {
    return Damage::knockDown(static_cast<float>(n) * kPowerPerStage, kExplosionEffectValue, kExplosionUpperValue);
}

engine::Routine FieldObj::OnExplosion() {
    if (SoundManager* sm = SoundManager::instance.get())
        for (const SoundInfo& s : sound) sm->playOneShot(s);
    if (isVibWhenExplosion)
        if (VibManager* vib = VibManager::instance.get()) vib->vibLong();
    const Vector3 at = centerPosition();
    const engine::Quaternion unrotated(1, 0, 0, 0);
    if (engine::GameObject* fx = expFX.get()) scene()->instantiate(*fx, at, unrotated);
    if (SingleAttack* attack = collision.get()) {
        // The copy is a separate object, so it outlives the destroy of this one and stays for its
        // own 0.2 s. It is given this object's current layer, which OnShoot has changed to
        // PlayerAttack.
        engine::GameObject* copy = scene()->instantiate(*attack->gameObject(), at, unrotated);
        if (AttackObj* a = copy->getComponent<AttackObj>())
            a->setInfo(nullptr, explosionDamage(storedStage()), Vector3(0.0f), 0, gameObject()->layer(), false);
        scene()->destroy(copy, kAttackLifeSeconds);
    }
    scene()->destroy(gameObject());
    co_return;
}

}  // namespace game

/*
 * Turns an event name and index from an attack animation into things in the scene.
 * animationEvent() finds the table entry, then creates its attack objects, places its effects and
 * passes sounds, camera feedback and vibration to their managers, skipping any manager that is
 * absent. Attack damage is worked out from the fighter's stats and combo bonus at the moment of
 * the event. The fighter, its stats and its combo bonus are looked up once in awake() and may each
 * be missing.
 */
#include "combat/GxAnimationEvent.h"

#include "combat/AddedPower.h"
#include "combat/AttackObj.h"
#include "combat/Character.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/GxCam.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(GxAnimationEvent);

void GxAnimationEvent::reflect(engine::Reflector<GxAnimationEvent>& r) {
    r.field("id", &GxAnimationEvent::id)
        .field("aniEventInfo", &GxAnimationEvent::aniEventInfo)
        .method("animationEvent", &GxAnimationEvent::animationEvent);
}

void GxAnimationEvent::awake() {
    master = gameObject()->getComponentInParent<Character>();
    stats = gameObject()->getComponentInParent<Stats>();
    comboPower = gameObject()->getComponentInParent<AddedPower>();
}

void GxAnimationEvent::animationEventFromAnimator(const engine::AnimationEvent& event) {
    animationEvent(event.stringParameter, event.intParameter);
}

const GxEventInfo* GxAnimationEvent::findEntry(const std::string& eventName, int eventIndex) const {
    for (const GxAnimationEventInfo& info : aniEventInfo) {
        // The first table with this name decides; a later one with the same name is not reached. A
        // known name with a bad index is logged, while an unknown name gives null silently.
        if (info.eventName != eventName) continue;
        if (eventIndex < 0 || eventIndex >= static_cast<int>(info.aniEvent.size())) {
            warnOnce("aniEvent:" + gameObject()->name + ":" + eventName + ":" + std::to_string(eventIndex),
                     "event \"" + eventName + "\" of table \"" + id + "\" has no entry " + std::to_string(eventIndex));
            return nullptr;
        }
        return &info.aniEvent[static_cast<size_t>(eventIndex)];
    }
    return nullptr;
}

void GxAnimationEvent::animationEvent(const std::string& eventName, int eventIndex) {
    const GxEventInfo* e = findEntry(eventName, eventIndex);
    if (!e) return;
    for (const DamageInfo& d : e->damageInfo) createAttacks(d);
    for (const ObjInfo& o : e->objInfo) placeEffect(o);
    if (SoundManager* sm = SoundManager::instance.get())
        for (const SoundInfo& s : e->soundInfo) sm->playOneShot(s);
    if (GxCam* cam = GxCam::instance.get()) {
        if (e->isCamShake) cam->shake();
        if (e->isZoomIn) cam->zoomin();
    }
    if (VibManager* vib = VibManager::instance.get()) {
        if (e->vibType == VibType::Long) vib->vibLong();
        else if (e->vibType == VibType::Short) vib->vibShort();
    }
}

engine::Vector3 GxAnimationEvent::wayDirection(const engine::Vector3& eyeDir, int k) {
    // An index past the end uses the last angle, so k = 5 also gives +20 degrees.
    static constexpr float kAngles[kMaxWays] = {0.0f, -kWayAngle, kWayAngle};
    if (k <= 0) return eyeDir;
    return engine::angleAxis(kAngles[k < kMaxWays ? k : kMaxWays - 1], engine::Vector3(0, 1, 0)) * eyeDir;
}

Damage GxAnimationEvent::makeDamage(const DamageInfo& d, float power, float combo, float critical, float criticalDam,
                                    float draw) {
    // With skillPower 1.5, power 20, combo 0.5 and criticalDam 0.5, the power goes 30, then 45,
    // then 67.5 if the hit is critical. The critical bonus applies on top of the combo bonus.
    float p = d.skillPower * power;
    p = p + p * combo;
    const bool isCri = draw < critical;
    if (isCri) p = p + p * criticalDam;
    return Damage{d.damageType, p, d.damageEffect, d.effectValue, d.isPierce, isCri, d.noDefense, d.upperValue};
}

engine::Vector3 GxAnimationEvent::facing() const {
    if (Character* m = master.get()) {
        // A zero direction cannot be turned into a rotation, so +Z stands in for it.
        if (engine::sqrMagnitude(m->eyeDir) > 0) return m->eyeDir;
    }
    return engine::Vector3(0, 0, 1);
}

engine::Vector3 GxAnimationEvent::masterPosition() const {
    if (Character* m = master.get()) return m->transform().position();
    return transform().position();
}

void GxAnimationEvent::createAttacks(const DamageInfo& d) {
    if (!d.attackObj) {
        warnOnce("attackObj:" + id, "an attack of event table \"" + id + "\" has no attack object");
        return;
    }
    const float power = stats ? stats->power : 0.0f;
    const float combo = comboPower ? comboPower->curValue : 0.0f;
    const float critical = stats ? stats->critical : 0.0f;
    const float criticalDam = stats ? stats->criticalDam : 0.0f;
    // The critical draw is made once for each DamageInfo, before the loop, so all the objects of a
    // fan carry the same damage and are critical together or not at all.
    const Damage damage = makeDamage(d, power, combo, critical, criticalDam, engine::Random::value());

    const engine::Vector3 point = d.attackPos ? d.attackPos->transform().position() : masterPosition();
    int ways = d.way;
    if (ways > kMaxWays) {
        warnOnce("way:" + id, "an attack of event table \"" + id + "\" asks for more than 3 ways; 3 are made");
        ways = kMaxWays;
    }
    const engine::Vector3 eye = facing();
    // Without a fighter the attack takes the layer of this object.
    const int layer = master ? master->attackLayer : gameObject()->layer();
    // A way of 2 makes one attack straight ahead and one at -20 degrees; 0 or less makes none.
    for (int k = 0; k < ways; ++k) {
        const engine::Vector3 dir = wayDirection(eye, k);
        engine::GameObject* copy = scene()->instantiate(*d.attackObj, point, engine::Quaternion(1, 0, 0, 0));
        if (AttackObj* attack = copy->getComponent<AttackObj>())
            attack->setInfo(master.get(), damage, dir, d.speed, layer, d.enableDeflect);
        copy->transform().setRotation(engine::lookRotation(dir));
        // The push happens once, along this copy's own direction, so the projectiles of a fan
        // spread apart. A speed of 0 leaves the attack without a push.
        if (d.speed > 0)
            if (auto* body = copy->getComponent<engine::Rigidbody>()) body->addForce(dir * d.speed, engine::ForceMode::Force);
        // The removal is scheduled right at creation, so every attack object has a limited life,
        // even one that hits nothing.
        scene()->destroy(copy, d.life > 0 ? d.life : 1.0f);
    }
}

void GxAnimationEvent::placeEffect(const ObjInfo& o) {
    if (!o.obj) return;
    const engine::Vector3 at = o.objPos ? o.objPos->transform().position() : masterPosition();
    engine::GameObject* copy = scene()->instantiate(*o.obj, at, engine::Quaternion(1, 0, 0, 0));
    engine::Vector3 p = copy->transform().position();
    // Only raises the copy: with yLimit 0.1, a point at 0.03 moves up to 0.1 and a point at 1.2
    // stays.
    if (p.y < o.yLimit) {
        p.y = o.yLimit;
        copy->transform().setPosition(p);
    }
    if (o.isChild && o.objPos) {
        copy->setParent(o.objPos.get(), true);
        // Puts the child exactly on objPos, replacing the height set above, so yLimit shapes only
        // copies that do not follow.
        copy->transform().setLocalPosition(engine::Vector3(0.0f));
    }
    copy->transform().setLocalRotation(engine::lookRotation(facing()));
}

}  // namespace game

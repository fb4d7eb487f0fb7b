/*
 * Moves a coin through three routines: Normal spins it, Chase draws it to the target and Rise
 * lifts it away after pickup. setTarget starts the chase and onTriggerEnter does the pickup, so a
 * coin that was never attracted can be collected too. collected_ bars both from acting once the
 * coin is taken.
 */
#include "stage/Item.h"

#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/SoundManager.h"
#include "stage/DroppedCoin.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(Item);

void Item::awake() {
    col = getComponent<engine::SphereCollider>();
    startRoutine("Normal", Normal());
}

void Item::spin(float dt) { transform().rotate(Vector3(0, kSpinDegreesPerSecond * dt, 0)); }

void Item::setTarget(engine::GameObject* newTarget) {
    // The first target is kept, so entering a magnet again does not restart the chase.
    if (target || !newTarget || collected_) return;
    target = newTarget;
    startRoutine("Chase", Chase());
}

void Item::onTriggerEnter(engine::Collider& other) {
    // Two player colliders entering in one step must not credit the coin twice.
    if (collected_ || !other.compareTag("pl")) return;
    collected_ = true;
    if (sound.snd)
        if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(sound);
    creditOneCoin();
    if (engine::SphereCollider* c = col.get()) c->setEnabled(false);
    // Chase has to end here, or it would keep pulling the coin to the target while Rise lifts it.
    stopAllRoutines();
    startRoutine("Rise", Rise());
}

engine::Routine Item::Normal() {
    for (;;) {
        spin(engine::Time::deltaTime());
        co_await engine::nextFrame();
    }
}

engine::Routine Item::Chase() {
    for (;;) {
        const float dt = engine::Time::deltaTime();
        spin(dt);
        // Without a live target the coin stays where it is and only spins.
        if (engine::GameObject* t = target.get()) {
            engine::Transform& me = transform();
            // velocity is a member because the smoothing needs the speed of the previous frame.
            me.setPosition(engine::smoothApproach(me.position(), t->transform().position(), velocity, smoothTime, dt));
        }
        co_await engine::nextFrame();
    }
}

engine::Routine Item::Rise() {
    for (;;) {
        const float dt = engine::Time::deltaTime();
        spin(dt);
        engine::Transform& t = transform();
        Vector3 p = t.position();
        p.y += kRiseSpeed * dt;
        // From y = 1 the 3 units to the top take about 3 / 8 = 0.375 s.
        if (p.y > kTopHeight) {
            p.y = kTopHeight;
            t.setPosition(p);
            scene()->destroy(gameObject());
            co_return;
        }
        t.setPosition(p);
        co_await engine::nextFrame();
    }
}

}  // namespace game

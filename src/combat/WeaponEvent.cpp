/*
 * Plays one entry of the weapon's effect list: first the visual effect, then camera shake and
 * zoom, then the sounds. The visual is either an existing object restarted in place or a fresh
 * copy of a template. The camera and sound steps run even if the entry has no visual, and each is
 * skipped when its manager is absent.
 */
#include "combat/WeaponEvent.h"

#include "combat/WarnOnce.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/GxCam.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(WeaponEvent);

void WeaponEvent::fxPlay(int index, engine::Vector3 look) {
    if (index < 0 || index >= static_cast<int>(ei.size())) {
        warnOnce("weaponEvent:" + gameObject()->name + ":" + std::to_string(index),
                 "weapon \"" + gameObject()->name + "\" has no effect " + std::to_string(index));
        return;
    }
    const WeaponEventInfo& info = ei[static_cast<size_t>(index)];
    playEffect(info, look);
    if (GxCam* cam = GxCam::instance.get()) {
        if (info.isCamShake) cam->shake();
        if (info.isZoomIn) cam->zoomin();
    }
    if (SoundManager* sm = SoundManager::instance.get())
        for (const SoundInfo& s : info.sound) sm->playOneShot(s);
}

void WeaponEvent::playEffect(const WeaponEventInfo& info, const engine::Vector3& look) {
    engine::GameObject* fx = info.fx.get();
    if (!fx) return;
    if (info.justPlay) {
        fx->setActive(true);
        if (auto* particles = fx->getComponent<engine::ParticleSystem>()) {
            // Stopping first makes an effect that is still running start over when the event
            // repeats.
            particles->stop(true, true);
            particles->play();
        }
        return;
    }
    // Without a pos object the copy appears at the weapon's own position.
    const engine::Vector3 at = info.pos ? info.pos->transform().position() : transform().position();
    engine::GameObject* copy = scene()->instantiate(*fx, at, engine::Quaternion(1, 0, 0, 0));
    // A zero look vector gives no direction to face, so the copy then keeps the identity rotation.
    if (engine::sqrMagnitude(look) > 0) copy->transform().setRotation(engine::lookRotation(look));
}

}  // namespace game

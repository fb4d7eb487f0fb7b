/*
 * Passes clip events and root motion from the animated model on to the fighter in `master`. Each
 * handler fetches the fighter anew and tests the part it needs, so an event with no receiver is
 * dropped quietly. Character::init fills `master`, and the attack states switch `_handleByScript`.
 */
#include "combat/AniCallback.h"

#include "combat/Character.h"
#include "combat/CharacterEffect.h"
#include "combat/CharacterSound.h"
#include "combat/GxAnimationEvent.h"
#include "combat/WeaponEvent.h"

namespace game {

KNOCKOUT_COMPONENT(AniCallback);
KNOCKOUT_COMPONENT(AniCallbackRootMotion);

void AniCallback::setMaster(Character* newMaster) { master = newMaster; }

void AniCallback::aniEvent(const std::string& eventName, int eventIndex) {
    Character* m = master.get();
    if (!m || !m->curAnimationEvent) return;
    m->curAnimationEvent->animationEvent(eventName, eventIndex);
}

void AniCallback::weaponEvent(int index) {
    Character* m = master.get();
    if (m && m->weaponEvent) m->weaponEvent->fxPlay(index, m->eyeDir);
}

void AniCallback::footR() {
    Character* m = master.get();
    if (!m) return;
    if (m->sound) m->sound->playFootR();
    if (m->commonEffect) m->commonEffect->makeFootSmoke();
}

void AniCallback::footL() {
    Character* m = master.get();
    if (!m) return;
    if (m->sound) m->sound->playFootL();
    if (m->commonEffect) m->commonEffect->makeFootSmoke();
}

void AniCallbackRootMotion::onAnimatorMove(const engine::Vector3& deltaPosition) {
    Character* m = master.get();
    if (!_handleByScript || !m) return;
    // This moves the fighter's own transform, not the model node that this component sits on.
    m->transform().translate(deltaPosition);
}

}  // namespace game

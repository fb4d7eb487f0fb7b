/*
 * Looks up the owning fighter once in awake(), then checks each trigger contact against that
 * fighter's current state. collCount is not reset here, so the limit spans repeated knockdowns.
 */
#include "stage/AllCollCheck.h"

#include "combat/Character.h"
#include "combat/GxAnimationEvent.h"
#include "combat/GxAnimationEventGroup.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(AllCollCheck);

void AllCollCheck::awake() { master = gameObject()->getComponentInParent<Character>(); }

void AllCollCheck::onTriggerEnter(engine::Collider& other) {
    Character* m = master.get();
    if (collCount >= kMaxImpacts || !m || !other.compareTag("wall") || m->curState != Character::State::Down) return;
    // The event is optional: without a group or common event, damage and count still apply.
    if (GxAnimationEventGroup* group = m->animationEventGroup.get())
        if (GxAnimationEvent* common = group->commonEvent.get()) common->animationEvent("coll", 0);
    m->takeWallDamage();
    ++collCount;
}

}  // namespace game

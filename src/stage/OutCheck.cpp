/*
 * Finds the Character among its parents in awake, then overwrites its current hit points on
 * touching a "wall"; without a character or stats the touch has no effect.
 */
#include "stage/OutCheck.h"

#include "combat/Character.h"
#include "combat/Stats.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(OutCheck);

void OutCheck::awake() { master = gameObject()->getComponentInParent<Character>(); }

void OutCheck::onTriggerEnter(engine::Collider& other) {
    if (!other.compareTag("wall")) return;
    if (Character* m = master.get())
        if (Stats* s = m->stats.get()) s->curHP = kOutHP;
}

}  // namespace game

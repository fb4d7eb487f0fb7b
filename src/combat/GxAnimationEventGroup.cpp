/*
 * Looks up a fighter's event table by attack set; callers must be ready for null.
 */
#include "combat/GxAnimationEventGroup.h"

#include "combat/WarnOnce.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(GxAnimationEventGroup);

GxAnimationEvent* GxAnimationEventGroup::getAttackAniEvent(int index) const {
    if (index < 0 || index >= static_cast<int>(attackEvent.size())) {
        warnOnce("attackEvent:" + gameObject()->name + ":" + std::to_string(index),
                 "fighter \"" + gameObject()->name + "\" has no event table for attack set " + std::to_string(index));
        return nullptr;
    }
    // A slot inside the list may itself be empty, which gives null without a warning.
    return attackEvent[static_cast<size_t>(index)].get();
}

}  // namespace game

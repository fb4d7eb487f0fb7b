/*
 * Switches the objects of all listed trails on or off together, skipping empty references.
 */
#include "combat/TrailManager.h"

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(TrailManager);

void TrailManager::trailOn() {
    for (engine::Ref<engine::TrailRenderer>& t : trail) {
        if (!t) continue;
        // Drawn anew on each call and separately per trail, so the trails of one fighter differ in
        // length.
        t->time = engine::Random::range(kMinTrailTime, kMaxTrailTime);
        t->gameObject()->setActive(true);
    }
}

void TrailManager::trailOff() {
    for (engine::Ref<engine::TrailRenderer>& t : trail)
        if (t) t->gameObject()->setActive(false);
}

}  // namespace game

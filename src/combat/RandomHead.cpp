/*
 * Draws one entry of the head list on awake and leaves it as the only listed head switched on.
 */
#include "combat/RandomHead.h"

#include "combat/WarnOnce.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(RandomHead);

void RandomHead::awake() {
    if (head.empty()) {
        warnOnce("RandomHead:" + gameObject()->name, "RandomHead on \"" + gameObject()->name + "\" lists no heads");
        return;
    }
    const int shown = engine::Random::range(0, static_cast<int>(head.size()));
    // Hiding comes first, so the template's own active flags don't matter; drawing an empty slot
    // leaves every listed head hidden.
    for (auto& h : head)
        if (h) h->setActive(false);
    if (auto& h = head[static_cast<size_t>(shown)]) h->setActive(true);
}

}  // namespace game

/*
 * Draws an attack index from the authored list, or hands back the caller's fallback when the list
 * is empty.
 */
#include "combat/RandomAttack.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(RandomAttack);

int RandomAttack::getAttackIndex(int fallback) {
    if (index.empty()) {
        if (!warned_) {
            engine::logWarn("RandomAttack on \"{}\" has an empty index list; the current attack is kept",
                            gameObject() ? gameObject()->name : std::string("?"));
            warned_ = true;
        }
        return fallback;
    }
    // A value listed twice is drawn twice as often: 0, 0, 2 gives 0 in two of three draws.
    return index[static_cast<size_t>(engine::Random::range(0, static_cast<int>(index.size())))];
}

}  // namespace game

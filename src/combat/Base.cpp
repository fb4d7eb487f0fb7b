/*
 * Gives the default behaviour of anything that can be hit: damage is refused or ignored unless a
 * derived type overrides these methods.
 */
#include "combat/Base.h"

#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(Base);

bool Base::takeDamage(Damage, engine::Vector3) { return false; }

void Base::takeDamageUnconditional(Damage, engine::Vector3) {}

engine::Vector3 Base::centerPosition() const {
    if (engine::GameObject* c = centerPos.get()) return c->transform().position();
    return gameObject()->transform().position();
}

}  // namespace game

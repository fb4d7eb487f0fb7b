/*
 * Footstep events end in makeFootSmoke, which relies on the fighter found in awake and skips the
 * smoke if effect, fighter or scene is missing.
 */
#include "combat/CharacterEffect.h"

#include "combat/Character.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

KNOCKOUT_COMPONENT(CharacterEffect);

void CharacterEffect::awake() { master = gameObject()->getComponentInParent<Character>(); }

void CharacterEffect::makeFootSmoke() {
    if (!footSmoke || !master || !scene()) return;
    scene()->instantiate(*footSmoke, master->transform().position(), engine::Quaternion(1, 0, 0, 0));
}

}  // namespace game

#pragma once
// A fighter's foot smoke: a copy of the footSmoke effect at the fighter's feet on each footstep
// (animation events "footL", "footR"). The copy ends itself.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Character;

class CharacterEffect : public engine::Component {
public:
    // The fighter this effect belongs to: the nearest one above, taken when created.
    engine::Ref<Character> master;
    engine::Ref<engine::GameObject> footSmoke;

    static void reflect(engine::Reflector<CharacterEffect>& r) {
        r.field("footSmoke", &CharacterEffect::footSmoke).method("makeFootSmoke", &CharacterEffect::makeFootSmoke);
    }

    void awake() override;

    void makeFootSmoke();
};

}  // namespace game

#pragma once
// Wall-impact sensor on a fighter: while the fighter is knocked down, touching a "wall" volume fires
// the "coll" animation event (the impact effects) and the fighter's wall damage, at most three times
// in the fighter's life.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class Character;

class AllCollCheck : public engine::Component {
public:
    static constexpr int kMaxImpacts = 3;

    engine::Ref<Character> master;
    int collCount = 0;

    static void reflect(engine::Reflector<AllCollCheck>&) {}

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

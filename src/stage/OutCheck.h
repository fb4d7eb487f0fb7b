#pragma once
// Out-of-bounds sensor on a fighter: touching a "wall" volume sets the fighter's hit points to -1;
// the fighter's own update treats that as a death.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class Character;

class OutCheck : public engine::Component {
public:
    static constexpr float kOutHP = -1.0f;

    engine::Ref<Character> master;

    static void reflect(engine::Reflector<OutCheck>&) {}

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

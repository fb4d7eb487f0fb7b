#pragma once
// The stage-mode end: a hidden area at the end of the route. Shown when the last enemy is down, it
// drops its gold box and shows the HUD's next-weapon viewer. It always faces the world's forward
// direction, whatever rotation the template gave it.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class SphereCollider;
}

namespace game {

class GoldBox;

class RewardArea : public engine::Component {
public:
    engine::Ref<engine::SphereCollider> triggerCollider;
    engine::Ref<GoldBox> gb;

    static void reflect(engine::Reflector<RewardArea>& r);

    void awake() override;
    void active();
};

}  // namespace game

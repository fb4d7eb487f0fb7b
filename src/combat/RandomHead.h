#pragma once
// Shows one of an enemy model's alternative heads, drawn when the enemy is created.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class RandomHead : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> head;

    static void reflect(engine::Reflector<RandomHead>& r) { r.field("head", &RandomHead::head); }

    void awake() override;
};

}  // namespace game

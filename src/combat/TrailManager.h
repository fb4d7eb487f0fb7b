#pragma once
// Motion trails of a fighter, shown while it is knocked down.
#include <vector>

#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class TrailManager : public engine::Component {
public:
    static constexpr float kMinTrailTime = 0.3f;
    static constexpr float kMaxTrailTime = 0.6f;

    std::vector<engine::Ref<engine::TrailRenderer>> trail;

    static void reflect(engine::Reflector<TrailManager>& r) {
        r.field("trail", &TrailManager::trail).method("trailOn", &TrailManager::trailOn).method("trailOff", &TrailManager::trailOff);
    }

    // Each trail gets a random duration and is switched on.
    void trailOn();
    void trailOff();
};

}  // namespace game

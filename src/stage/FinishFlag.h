#pragma once
// The end of the time-attack stage: hidden until its enemies are cleared; the player touching it
// starts the dance sequence, once.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class FinishFlag : public engine::Component {
public:
    bool done = false;

    static void reflect(engine::Reflector<FinishFlag>& r) { r.field("done", &FinishFlag::done); }

    void onTriggerEnter(engine::Collider& other) override;
};

// Starts GameManager::OnDanceScene on the scene's controller, when there is one.
void startDanceScene();

}  // namespace game

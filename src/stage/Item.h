#pragma once
// A collectible coin laid out along the route. It spins in place; once the coin magnet attracts it,
// it flies to the magnet by critically damped smoothing; the player touching it credits it once, and
// it rises to height 4 and is destroyed.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "feedback/SoundInfo.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace game {

class Item : public engine::Component {
public:
    static constexpr float kSpinDegreesPerSecond = 360.0f;
    static constexpr float kRiseSpeed = 8.0f;
    static constexpr float kTopHeight = 4.0f;

    SoundInfo sound;
    engine::Ref<engine::SphereCollider> col;
    engine::Ref<engine::GameObject> target;
    float smoothTime = 0.15f;
    engine::Vector3 velocity{0.0f};

    static void reflect(engine::Reflector<Item>& r) {
        r.field("sound", &Item::sound).field("smoothTime", &Item::smoothTime);
    }

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;

    // Ignored once a target is set.
    void setTarget(engine::GameObject* newTarget);
    bool collected() const { return collected_; }

    engine::Routine Normal();
    engine::Routine Chase();
    engine::Routine Rise();

private:
    void spin(float dt);
    bool collected_ = false;
};

}  // namespace game

#pragma once
// A faint ring on the ground around the player's fighter, so that it can be told apart in a crowd.
// It stays on the ground while the fighter is thrown up and hides once the fighter is dead.
//
// Sits on a child of the player; builds its segments when created.
#include <vector>

#include "combat/RingSegments.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Character;

class GroundRing : public engine::Component {
public:
    engine::Ref<Character> master;
    int segmentCount = 28;
    float radius = 0.62f;
    float thickness = 0.07f;
    float groundHeight = 0.02f;
    engine::Color color{1.0f, 1.0f, 1.0f, 0.4f};

    static void reflect(engine::Reflector<GroundRing>& r) {
        r.field("master", &GroundRing::master)
            .field("segmentCount", &GroundRing::segmentCount)
            .field("radius", &GroundRing::radius)
            .field("thickness", &GroundRing::thickness)
            .field("groundHeight", &GroundRing::groundHeight)
            .field("color", &GroundRing::color);
    }

    void awake() override;
    void lateUpdate() override;

    bool shown() const { return ringRoot_ && ringRoot_->activeSelf(); }
    int segmentTotal() const { return static_cast<int>(segments_.size()); }
    engine::Vector3 ringPosition() const { return ringRoot_ ? ringRoot_->transform().position() : engine::Vector3{}; }

private:
    std::vector<engine::MeshRenderer*> segments_;
    engine::Ref<engine::GameObject> ringRoot_;
};

}  // namespace game

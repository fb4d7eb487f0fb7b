#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis; `height` is the whole length, caps included (at least 2 × radius).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 = x, 1 = y (vertical), 2 = z

    static void reflect(Reflector<CapsuleCollider>& r) {
        r.base<Collider>()
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
    }
    ColliderShape shape() const override;
};

}  // namespace engine

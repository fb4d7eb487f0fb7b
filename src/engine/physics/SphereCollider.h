/*
 * Adds a radius to the fields of Collider and reports the shape as a sphere.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void reflect(Reflector<SphereCollider>& r) { r.base<Collider>().field("radius", &SphereCollider::radius); }
    ColliderShape shape() const override;
};

}  // namespace engine

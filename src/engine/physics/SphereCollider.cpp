/*
 * Describes the sphere as a ColliderShape, built afresh from the current centre and radius.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

KNOCKOUT_COMPONENT(SphereCollider);

}  // namespace engine

/*
 * Describes the box to the physics scene, turning full edge lengths into half extents.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.halfExtents = size * 0.5f;
    return s;
}

KNOCKOUT_COMPONENT(BoxCollider);

}  // namespace engine

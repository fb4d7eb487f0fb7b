/*
 * Copies the capsule's current fields, unscaled, into a new ColliderShape on each call, so later
 * edits need another call.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

KNOCKOUT_COMPONENT(CapsuleCollider);

}  // namespace engine

#pragma once
// The geometry of one collider in its object's local space, before the object's scale.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule, Plane };
    Kind kind = Kind::Box;
    Vector3 center{0.0f};
    Vector3 halfExtents{0.5f};  // Box
    float radius = 0.5f;        // Sphere, Capsule
    float height = 2.0f;        // Capsule: total height, caps included
    int direction = 1;          // Capsule axis: 0 = x, 1 = y, 2 = z

    // The same geometry with the object's (lossy) scale applied.
    ColliderShape scaled(const Vector3& scale) const;
    bool operator==(const ColliderShape&) const = default;
};

}  // namespace engine

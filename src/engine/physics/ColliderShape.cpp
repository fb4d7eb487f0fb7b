/*
 * Applies an object's scale to a copy of a collider shape; sizes use absolute values, so negative
 * scales still give non-negative sizes.
 */
#include "engine/physics/ColliderShape.h"

#include <algorithm>
#include <cmath>

namespace engine {

ColliderShape ColliderShape::scaled(const Vector3& scale) const {
    const Vector3 s = glm::abs(scale);
    ColliderShape out = *this;
    // Keeps the scale's sign: with x scale -1, a centre at x = 2 moves to -2.
    out.center = center * scale;
    switch (kind) {
        case Kind::Box:
            out.halfExtents = glm::abs(halfExtents) * s;
            break;
        case Kind::Sphere:
            out.radius = std::abs(radius) * std::max({s.x, s.y, s.z});
            break;
        case Kind::Capsule: {
            const int axis = std::clamp(direction, 0, 2);
            const float along = s[axis];
            // Larger scale of the two other axes: for axis 1 and scale (2, 3, 1), radius doubles
            // and height triples.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            out.direction = axis;
            out.radius = std::abs(radius) * across;
            out.height = std::abs(height) * along;
            break;
        }
        case Kind::Plane:
            break;
    }
    return out;
}

}  // namespace engine

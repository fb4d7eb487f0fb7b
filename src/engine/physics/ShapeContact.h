#pragma once
// Whether two Bullet shapes touch, in closed form (engine-internal: includes Bullet).
//
// Gives the answer btCollisionWorld::contactPairTest gives to "is there a contact at distance 0 or
// less?" for spheres, capsules, boxes and planes, without the narrow phase's penetration-depth search
// (most trigger pairs lie well inside each other, where that search is at its dearest). The shapes are
// taken as Bullet's narrow phase takes them: spheres and capsules as a point or segment grown by the
// radius; a box as its inner box grown by its margin (rounded edges) against another convex shape,
// and as its full box against a plane. Pairs within a millimetre of touching, and shapes this does not
// know (compounds, meshes, scaled shapes), are Unsure: ask Bullet.
#include <btBulletCollisionCommon.h>

namespace engine {

enum class ShapeContact { Apart, Touching, Unsure };

ShapeContact shapeContact(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb);

}  // namespace engine

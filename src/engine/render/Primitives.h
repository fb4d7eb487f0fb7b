#pragma once
// Primitive meshes for the flat-shaded low-poly look: every triangle has its own face normal.
// Sizes follow the usual unit conventions, centred on the origin:
//   Box, RoundedBox   1 x 1 x 1 (the rounded box has bevelled edges)
//   Sphere            diameter 1 (an icosphere)
//   Capsule           height 2, diameter 1, along y
//   Cylinder          height 2, diameter 1, along y
//   Cone              height 1 (base at y = -0.5, tip at y = 0.5), base diameter 1
//   Plane             1 x 1 in x-z, facing +y
//   Quad              1 x 1 in x-y, facing -z (towards a camera looking down +z)
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Cone, Plane, RoundedBox, Quad, Count };

const char* primitiveName(PrimitiveType type);
// False when the name is not one of box, sphere, capsule, cylinder, cone, plane, roundedbox, quad.
bool primitiveFromName(const std::string& name, PrimitiveType& out);

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // a triangle list
    size_t triangleCount() const { return vertices.size() / 3; }
};

// Built once and kept for the run.
const MeshData& primitiveMesh(PrimitiveType type);
MeshData buildPrimitive(PrimitiveType type);

}  // namespace engine

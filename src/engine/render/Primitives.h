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

// Full detail for things near the camera, a coarser mesh for parts that cover a few pixels only.
enum class MeshDetail { Full = 0, Low = 1 };
constexpr size_t kMeshDetails = 2;

// Shared corners and triangles (three indices each, wound so that the face normal, the cross
// product of the first two edges, points outwards). Shading is flat: the renderer takes each
// triangle's own normal, so corners are shared freely.
struct MeshData {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    size_t triangleCount() const { return indices.size() / 3; }
    Vector3 corner(size_t triangle, int k) const { return positions[indices[triangle * 3 + static_cast<size_t>(k)]]; }
    Vector3 faceNormal(size_t triangle) const;
};

// Built once and kept for the run.
const MeshData& primitiveMesh(PrimitiveType type, MeshDetail detail = MeshDetail::Full);
MeshData buildPrimitive(PrimitiveType type, MeshDetail detail = MeshDetail::Full);

}  // namespace engine

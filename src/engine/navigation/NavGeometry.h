#pragma once
// Triangle soup handed to Recast: the walkable ground and the obstacles standing on it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class NavGeometry {
public:
    // A solid obstacle's footprint (convex, x and z pairs) and its height range: Recast only sees
    // surfaces, so the floor inside an obstacle is cleared with these.
    struct Volume {
        std::vector<float> footprint;
        float minY = 0, maxY = 0;
    };

    // A box given by its centre, half extents and rotation (world space). A solid box is an obstacle;
    // a box that is not solid only adds its surfaces (a ground slab).
    void addBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation = Quaternion(1, 0, 0, 0),
                bool solid = true);
    // A horizontal rectangle [minX, maxX] × [minZ, maxZ] at height y, facing up.
    void addGround(float minX, float minZ, float maxX, float maxZ, float y = 0);
    // The static solid colliders below `root` (root included): boxes as they are, spheres and capsules
    // by their bounding boxes. Triggers, disabled colliders and colliders of dynamic bodies are left out.
    // With groundFromBounds, a ground rectangle at height 0 spanning their horizontal extent is added
    // unless one of them sits on the "Ground" layer.
    void addStaticColliders(const GameObject& root, bool groundFromBounds);

    bool empty() const { return triangles_.empty(); }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    const std::vector<Volume>& volumes() const { return volumes_; }
    int vertexCount() const { return static_cast<int>(vertices_.size() / 3); }
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }
    // Horizontal extent of everything added so far.
    bool bounds(Vector3& min, Vector3& max) const;

private:
    int addVertex(const Vector3& v);
    std::vector<float> vertices_;
    std::vector<int> triangles_;
    std::vector<Volume> volumes_;
};

}  // namespace engine

/*
 * Collects boxes and flat ground as one indexed triangle list, plus a footprint and height range
 * for solid boxes, as input for a navigation mesh. addStaticColliders finds the colliders that do
 * not move, reduces each to an oriented box and passes it to addBox; if asked, and with no
 * collider on the Ground layer, it lays a flat quad across their extent with addGround. Shapes are
 * appended to shared arrays, so earlier triangle indices stay valid.
 */
#include "engine/navigation/NavGeometry.h"

#include <algorithm>
#include <limits>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

namespace engine {

int NavGeometry::addVertex(const Vector3& v) {
    vertices_.push_back(v.x);
    vertices_.push_back(v.y);
    vertices_.push_back(v.z);
    return vertexCount() - 1;
}

namespace {

// Convex hull of points in the x-z plane (monotone chain), counter-clockwise.
std::vector<Vector2> hull(std::vector<Vector2> p) {
    // Sorting puts equal points side by side, and the test for <= 0 drops them along with points
    // on a straight edge: the 8 corners of an upright box, in pairs seen from above, leave 4. At
    // least one point is required, as size() - 1 would wrap.
    std::sort(p.begin(), p.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vector2& o, const Vector2& a, const Vector2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vector2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The way back along the other side; t keeps it from removing points of the first chain.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k > 1 ? k - 1 : k);
    return h;
}

}  // namespace

void NavGeometry::addBox(const Vector3& center, const Vector3& h, const Quaternion& rotation, bool solid) {
    int v[8];
    std::vector<Vector2> flat;
    Volume volume;
    volume.minY = std::numeric_limits<float>::max();
    volume.maxY = -std::numeric_limits<float>::max();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the side in x, y and z, so corner 5 is +x, -y, +z; the face
        // table depends on this numbering.
        const Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        const Vector3 p = center + rotation * corner;
        v[i] = addVertex(p);
        flat.emplace_back(p.x, p.z);
        volume.minY = std::min(volume.minY, p.y);
        volume.maxY = std::max(volume.maxY, p.y);
    }
    if (solid) {
        for (const Vector2& q : hull(flat)) volume.footprint.insert(volume.footprint.end(), {q.x, q.y});
        // Two floats a point, so 6 means a triangle at least; a box seen edge-on from above gets
        // its faces but no volume.
        if (volume.footprint.size() >= 6) volumes_.push_back(std::move(volume));
    }
    // Faces wound counter-clockwise seen from outside (Recast takes the upward faces as floor).
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        triangles_.insert(triangles_.end(), {v[f[0]], v[f[1]], v[f[2]], v[f[0]], v[f[2]], v[f[3]]});
    }
}

// The order a, b, c turns so that the quad faces up, which needs min below max on both axes.
void NavGeometry::addGround(float minX, float minZ, float maxX, float maxZ, float y) {
    const int a = addVertex({minX, y, minZ});
    const int b = addVertex({minX, y, maxZ});
    const int c = addVertex({maxX, y, maxZ});
    const int d = addVertex({maxX, y, minZ});
    triangles_.insert(triangles_.end(), {a, b, c, a, c, d});
}

bool NavGeometry::bounds(Vector3& min, Vector3& max) const {
    if (vertices_.empty()) return false;
    min = Vector3(std::numeric_limits<float>::max());
    max = Vector3(-std::numeric_limits<float>::max());
    for (size_t i = 0; i < vertices_.size(); i += 3) {
        const Vector3 p(vertices_[i], vertices_[i + 1], vertices_[i + 2]);
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    return true;
}

namespace {

bool isStatic(const Collider& c) {
    // A moving body on a parent carries the collider along, so the whole chain is searched;
    // kinematic bodies count as static.
    for (const GameObject* o = c.gameObject(); o; o = o->parent())
        if (const Rigidbody* b = o->getComponent<Rigidbody>(); b && !b->isKinematic) return false;
    return true;
}

// The collider's shape as a box: centre, half extents and rotation in world space.
void boxOf(const Collider& c, Vector3& center, Vector3& half, Quaternion& rotation) {
    const Transform& t = c.gameObject()->transform();
    const ColliderShape s = c.shape().scaled(t.lossyScale());
    rotation = t.rotation();
    center = t.position() + rotation * s.center;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            half = s.halfExtents;
            break;
        case ColliderShape::Kind::Sphere:
            half = Vector3(s.radius);
            break;
        case ColliderShape::Kind::Capsule:
            half = Vector3(s.radius);
            // The height includes the round ends: radius 0.5 and height 2 give 1 along the axis,
            // and a height under the diameter leaves a cube.
            half[std::clamp(s.direction, 0, 2)] = std::max(s.radius, s.height * 0.5f);
            break;
        case ColliderShape::Kind::Plane:
            // Zero size makes the caller skip planes.
            half = Vector3(0);
            break;
    }
}

}  // namespace

void NavGeometry::addStaticColliders(const GameObject& root, bool groundFromBounds) {
    const int groundLayer = Layers::index("Ground");
    bool hasGround = false;
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Collider* c : root.getComponentsInChildren<Collider>()) {
        if (c->isTrigger || !c->enabled() || !isStatic(*c)) continue;
        Vector3 center(0.0f), half(0.0f);
        Quaternion rotation;
        boxOf(*c, center, half, rotation);
        if (half.x <= 0 && half.y <= 0 && half.z <= 0) continue;
        const bool isGround = groundLayer >= 0 && c->gameObject()->layer() == groundLayer;
        addBox(center, half, rotation, !isGround);
        hasGround = hasGround || isGround;
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
            const Vector3 p = center + rotation * corner;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // With no collider added, lo is still above hi and no ground is made.
    if (groundFromBounds && !hasGround && lo.x < hi.x && lo.z < hi.z) addGround(lo.x, lo.z, hi.x, hi.z, 0);
}

}  // namespace engine

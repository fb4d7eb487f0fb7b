/*
 * Builds the primitive meshes as indexed triangles and looks up their names. The shape functions
 * only list corners: MeshBuilder turns each triangle outward, drops empty ones and merges equal
 * corners, so callers needn't care about winding. Corners carry positions alone, and the flat
 * normal comes from faceNormal(). primitiveMesh() builds all types at all detail levels on first
 * use and hands out references into that table, while buildPrimitive() makes a new mesh each time.
 */
#include "engine/render/Primitives.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a triangle wound so that its face normal points away from `inside` (all primitives but the
// plane and quad are convex around the origin).
class MeshBuilder {
public:
    // The point must lie behind every face to be added; the origin does for solids centred on it.
    explicit MeshBuilder(Vector3 inside = Vector3(0.0f)) : inside_(inside) {}
    void tri(Vector3 a, Vector3 b, Vector3 c) {
        Vector3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        // The length is twice the triangle's area; a degenerate one has no direction to normalise.
        if (len < 1e-9f) return;
        n /= len;
        // A normal pointing back toward inside_ means the corners run the wrong way round, and
        // swapping two of them reverses the winding.
        if (glm::dot(n, (a + b + c) / 3.0f - inside_) < 0) {
            std::swap(b, c);
            n = -n;
        }
        for (const Vector3& p : {a, b, c}) mesh_.indices.push_back(index(p));
    }
    // Corners must follow the outline, since the split runs along the diagonal from a to c; a
    // crossed order would give overlapping halves.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // Moves the mesh out but leaves corners_ filled, so call it once, after the last triangle.
    MeshData take() { return std::move(mesh_); }

private:
    uint32_t index(const Vector3& p) {
        // Rounds to steps of 0.00001, so a corner reached by different arithmetic still shares one
        // index. The ring point at angle 2π, for example, merges with the one at 0 despite the
        // tiny error in its sine.
        const auto key = std::make_tuple(std::lround(p.x * 1e5f), std::lround(p.y * 1e5f), std::lround(p.z * 1e5f));
        auto it = corners_.find(key);
        if (it != corners_.end()) return it->second;
        const auto i = static_cast<uint32_t>(mesh_.positions.size());
        mesh_.positions.push_back(p);
        corners_.emplace(key, i);
        return i;
    }
    Vector3 inside_;
    MeshData mesh_;
    std::map<std::tuple<long, long, long>, uint32_t> corners_;
};

Vector3 ring(float angle, float radius, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }
int sidesFor(MeshDetail d) { return d == MeshDetail::Full ? 10 : 6; }
// With i equal to sides this gives the full turn, which closes the ring on its first corner.
float sideAngle(int i, int sides) { return 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides); }

MeshData box() {
    MeshBuilder b;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-0.5f, 0.5f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::array<Vector3, 4> p{};
            // These signs walk around the face as quad() needs. For axis 0 and s 0.5 the (y, z)
            // pairs are (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5).
            const float cu[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int k = 0; k < 4; ++k) {
                p[k][axis] = s;
                p[k][u] = cu[k];
                p[k][v] = cv[k];
            }
            b.quad(p[0], p[1], p[2], p[3]);
        }
    return b.take();
}

MeshData roundedBox() {
    // Faces lie at 0.5 but their corners stop at e = 0.38, leaving room for the bevels.
    constexpr float h = 0.5f, e = 0.5f - 0.12f;
    MeshBuilder b;
    // Point of the face with normal axis `axis` and sign `s`, at in-face signs su, sv.
    auto facePoint = [&](int axis, float s, float su, float sv) {
        Vector3 p(0.0f);
        p[axis] = s * h;
        p[(axis + 1) % 3] = su * e;
        p[(axis + 2) % 3] = sv * e;
        return p;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f})
            b.quad(facePoint(axis, s, -1, -1), facePoint(axis, s, 1, -1), facePoint(axis, s, 1, 1),
                   facePoint(axis, s, -1, 1));
    // Bevels along each edge and the corner triangles.
    auto corner = [&](int axis, Vector3 signs) {
        // Each cube corner becomes three points, one per adjoining face: signs (1, 1, 1) with axis
        // 0 give (0.5, 0.38, 0.38). They coincide with facePoint()'s corners, so bevels and faces
        // share indices without gaps.
        Vector3 p = signs * e;
        p[axis] = signs[axis] * h;
        return p;
    };
    // k is the direction of the edge, i and j the axes of the two faces it joins; four sign pairs
    // for each k make 12 bevels.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (float si : {-1.0f, 1.0f})
            for (float sj : {-1.0f, 1.0f}) {
                Vector3 lo(0.0f), hi(0.0f);
                lo[i] = hi[i] = si;
                lo[j] = hi[j] = sj;
                lo[k] = -1;
                hi[k] = 1;
                // Runs along the edge on face i and back on face j, which keeps the outline order.
                b.quad(corner(i, lo), corner(i, hi), corner(j, hi), corner(j, lo));
            }
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 s(sx, sy, sz);
                b.tri(corner(0, s), corner(1, s), corner(2, s));
            }
    return b.take();
}

MeshData sphere(MeshDetail detail) {
    // Icosahedron subdivided once: 80 faces, a clean faceted ball.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    MeshBuilder b;
    // Projects onto radius 0.5, so the length of the input doesn't matter.
    auto onSphere = [](Vector3 p) { return glm::normalize(p) * 0.5f; };
    for (const auto& f : faces) {
        const Vector3 a = onSphere(v[f[0]]), c = onSphere(v[f[1]]), d = onSphere(v[f[2]]);
        // The coarse ball keeps the 20 faces of the icosahedron.
        if (detail == MeshDetail::Low) {
            b.tri(a, c, d);
            continue;
        }
        // The sum of two corners points at the middle of their edge, and onSphere() makes halving
        // it unnecessary. Neighbouring faces compute the same midpoint, which merges into one
        // corner.
        const Vector3 ac = onSphere(a + c), cd = onSphere(c + d), da = onSphere(d + a);
        b.tri(a, ac, da);
        b.tri(c, cd, ac);
        b.tri(d, da, cd);
        // The middle triangle, left between the three at the corners.
        b.tri(ac, cd, da);
    }
    return b.take();
}

MeshData cylinder(MeshDetail detail) {
    MeshBuilder b;
    const int sides = sidesFor(detail);
    for (int i = 0; i < sides; ++i) {
        const float a0 = sideAngle(i, sides), a1 = sideAngle(i + 1, sides);
        // Height runs from -1 to 1, twice the diameter, unlike the cone's -0.5 to 0.5.
        b.quad(ring(a0, 0.5f, -1), ring(a1, 0.5f, -1), ring(a1, 0.5f, 1), ring(a0, 0.5f, 1));
        b.tri(Vector3(0, 1, 0), ring(a0, 0.5f, 1), ring(a1, 0.5f, 1));
        b.tri(Vector3(0, -1, 0), ring(a0, 0.5f, -1), ring(a1, 0.5f, -1));
    }
    return b.take();
}

MeshData cone(MeshDetail detail) {
    MeshBuilder b;
    const int sides = sidesFor(detail);
    for (int i = 0; i < sides; ++i) {
        const float a0 = sideAngle(i, sides), a1 = sideAngle(i + 1, sides);
        b.tri(Vector3(0, 0.5f, 0), ring(a0, 0.5f, -0.5f), ring(a1, 0.5f, -0.5f));
        b.tri(Vector3(0, -0.5f, 0), ring(a0, 0.5f, -0.5f), ring(a1, 0.5f, -0.5f));
    }
    return b.take();
}

MeshData capsule(MeshDetail detail) {
    // A cylinder of height 1 between two hemispheres of radius 0.5 (two rings each, one when coarse).
    const int kRings = detail == MeshDetail::Full ? 2 : 1;
    const int sides = sidesFor(detail);
    MeshBuilder b;
    auto cap = [&](float sign) {
        for (int r = 0; r < kRings; ++r) {
            // Angles climb from the rim to the pole. At full detail they are 0, 45 and 90 degrees,
            // giving radii 0.5, 0.354 and 0 at heights 0.5, 0.854 and 1.
            const float p0 = kPi * 0.5f * r / kRings, p1 = kPi * 0.5f * (r + 1) / kRings;
            const float r0 = 0.5f * std::cos(p0), r1 = 0.5f * std::cos(p1);
            const float y0 = sign * (0.5f + 0.5f * std::sin(p0)), y1 = sign * (0.5f + 0.5f * std::sin(p1));
            for (int i = 0; i < sides; ++i) {
                const float a0 = sideAngle(i, sides), a1 = sideAngle(i + 1, sides);
                // The last ring has shrunk to the pole, so a single triangle per side closes it.
                if (r + 1 == kRings)
                    b.tri(ring(a0, r0, y0), ring(a1, r0, y0), Vector3(0, y1, 0));
                else
                    b.quad(ring(a0, r0, y0), ring(a1, r0, y0), ring(a1, r1, y1), ring(a0, r1, y1));
            }
        }
    };
    for (int i = 0; i < sides; ++i) {
        const float a0 = sideAngle(i, sides), a1 = sideAngle(i + 1, sides);
        b.quad(ring(a0, 0.5f, -0.5f), ring(a1, 0.5f, -0.5f), ring(a1, 0.5f, 0.5f), ring(a0, 0.5f, 0.5f));
    }
    cap(1);
    cap(-1);
    return b.take();
}

MeshData plane() {
    // The plane passes through the origin, which would give no side to face away from; a point
    // below makes it face up.
    MeshBuilder b(Vector3(0, -1, 0));
    b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
    return b.take();
}

MeshData quad() {
    // The reference point at +z makes the quad face -z.
    MeshBuilder b(Vector3(0, 0, 1));
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0});
    return b.take();
}

}  // namespace

const char* primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return "box";
        case PrimitiveType::Sphere: return "sphere";
        case PrimitiveType::Capsule: return "capsule";
        case PrimitiveType::Cylinder: return "cylinder";
        case PrimitiveType::Cone: return "cone";
        case PrimitiveType::Plane: return "plane";
        case PrimitiveType::RoundedBox: return "roundedbox";
        case PrimitiveType::Quad: return "quad";
        case PrimitiveType::Count: break;
    }
    return "?";
}

// Ignores case, spaces, underscores and hyphens, so "Rounded_Box" matches "roundedbox". Names in
// primitiveName() must therefore stay lower case without separators. out is untouched when nothing
// matches.
bool primitiveFromName(const std::string& name, PrimitiveType& out) {
    std::string n;
    for (char c : name)
        if (c != '_' && c != '-' && c != ' ') n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < static_cast<int>(PrimitiveType::Count); ++i)
        if (n == primitiveName(static_cast<PrimitiveType>(i))) {
            out = static_cast<PrimitiveType>(i);
            return true;
        }
    return false;
}

Vector3 MeshData::faceNormal(size_t t) const {
    // Needs a triangle with some area, which tri() ensures for built meshes; a zero cross product
    // can't be normalised.
    return glm::normalize(glm::cross(corner(t, 1) - corner(t, 0), corner(t, 2) - corner(t, 0)));
}

MeshData buildPrimitive(PrimitiveType type, MeshDetail detail) {
    switch (type) {
        case PrimitiveType::Box: return box();
        case PrimitiveType::Sphere: return sphere(detail);
        case PrimitiveType::Capsule: return capsule(detail);
        case PrimitiveType::Cylinder: return cylinder(detail);
        case PrimitiveType::Cone: return cone(detail);
        case PrimitiveType::Plane: return plane();
        // The coarse version drops the bevels, going from 44 triangles to 12.
        case PrimitiveType::RoundedBox: return detail == MeshDetail::Full ? roundedBox() : box();
        case PrimitiveType::Quad: return quad();
        case PrimitiveType::Count: break;
    }
    return {};
}

const MeshData& primitiveMesh(PrimitiveType type, MeshDetail detail) {
    // Built once, on the first call, and kept until the program ends, so returned references stay
    // valid.
    static const auto meshes = [] {
        std::array<MeshData, static_cast<size_t>(PrimitiveType::Count) * kMeshDetails> all;
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = buildPrimitive(static_cast<PrimitiveType>(i / kMeshDetails), static_cast<MeshDetail>(i % kMeshDetails));
        return all;
    }();
    // at() throws for an index past the table, as PrimitiveType::Count would give.
    return meshes.at(static_cast<size_t>(type) * kMeshDetails + static_cast<size_t>(detail));
}

}  // namespace engine

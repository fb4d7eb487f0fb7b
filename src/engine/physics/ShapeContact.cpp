#include "engine/physics/ShapeContact.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Closer to touching than this (either way), the answer is left to Bullet, whose own figures are
// iterative and only good to a few micrometres.
constexpr btScalar kUnsureBand = 1e-3f;

// A convex shape as the narrow phase sees it: a core (point, segment or box) grown by a margin.
struct Convex {
    enum class Kind { Round, Box } kind = Kind::Round;
    btVector3 from{0, 0, 0}, to{0, 0, 0};  // round: the core segment (a point for a sphere)
    btMatrix3x3 basis;                       // box: axes (columns), centre and core half extents
    btVector3 center{0, 0, 0};
    btVector3 half{0, 0, 0};
    btScalar margin = 0;
};

bool unscaled(const btCollisionShape& s) { return s.getLocalScaling() == btVector3(1, 1, 1); }

bool describe(const btCollisionShape& s, const btTransform& t, Convex& out) {
    if (!unscaled(s)) return false;
    switch (s.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = Convex::Kind::Round;
            out.from = out.to = t.getOrigin();
            out.margin = static_cast<const btSphereShape&>(s).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(s);
            const btVector3 axis = t.getBasis().getColumn(c.getUpAxis()) * c.getHalfHeight();
            out.kind = Convex::Kind::Round;
            out.from = t.getOrigin() - axis;
            out.to = t.getOrigin() + axis;
            out.margin = c.getRadius();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& b = static_cast<const btBoxShape&>(s);
            out.kind = Convex::Kind::Box;
            out.basis = t.getBasis();
            out.center = t.getOrigin();
            out.half = b.getHalfExtentsWithoutMargin();
            out.margin = b.getMargin();
            return true;
        }
        default:
            return false;
    }
}

ShapeContact judge(btScalar gap) {
    if (gap < -kUnsureBand) return ShapeContact::Touching;
    if (gap > kUnsureBand) return ShapeContact::Apart;
    return ShapeContact::Unsure;
}

// Distance between segments [p1, q1] and [p2, q2] (either may be a point).
btScalar segmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    constexpr btScalar tiny = 1e-12f;
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= tiny && e <= tiny) return r.length();
    if (a <= tiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length();
}

// Signed distance from a point in a box's frame to the box of half extents h (negative inside).
btScalar boxDistance(const btVector3& q, const btVector3& h) {
    const btVector3 d(std::abs(q.x()) - h.x(), std::abs(q.y()) - h.y(), std::abs(q.z()) - h.z());
    const btVector3 outside(std::max(d.x(), btScalar(0)), std::max(d.y(), btScalar(0)), std::max(d.z(), btScalar(0)));
    return outside.length() + std::min(std::max({d.x(), d.y(), d.z()}), btScalar(0));
}

// Signed distance from a segment to a box core: the distance to a convex set is convex along the
// segment, so a golden-section search finds its least value.
btScalar segmentBoxDistance(const Convex& round, const Convex& box) {
    const btVector3 from = (round.from - box.center) * box.basis;  // into the box's frame
    const btVector3 to = (round.to - box.center) * box.basis;
    if ((to - from).length2() == 0) return boxDistance(from, box.half);
    const btVector3 span = to - from;
    auto at = [&](btScalar t) { return boxDistance(from + span * t, box.half); };
    constexpr btScalar ratio = 0.6180339887f;
    btScalar lo = 0, hi = 1;
    btScalar x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    btScalar f1 = at(x1), f2 = at(x2);
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = at(x2);
        }
    }
    return std::min({f1, f2, at(0), at(1)});
}

// Separating-axis test of two box cores: the largest gap over the face normals and edge crossings.
// A positive value is a lower bound of their distance; a negative one means they intersect.
btScalar boxSeparation(const Convex& a, const Convex& b) {
    const btVector3 delta = b.center - a.center;
    btScalar best = -1e30f;
    auto axis = [&](const btVector3& l) {
        btScalar ra = 0, rb = 0;
        for (int k = 0; k < 3; ++k) {
            ra += a.half[k] * std::abs(a.basis.getColumn(k).dot(l));
            rb += b.half[k] * std::abs(b.basis.getColumn(k).dot(l));
        }
        best = std::max(best, std::abs(delta.dot(l)) - ra - rb);
    };
    for (int i = 0; i < 3; ++i) {
        axis(a.basis.getColumn(i));
        axis(b.basis.getColumn(i));
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const btVector3 l = a.basis.getColumn(i).cross(b.basis.getColumn(j));
            const btScalar length = l.length();
            if (length > 1e-4f) axis(l / length);  // parallel edges: the face normals decide
        }
    return best;
}

ShapeContact convexContact(const Convex& a, const Convex& b) {
    const btScalar margins = a.margin + b.margin;
    if (a.kind == Convex::Kind::Round && b.kind == Convex::Kind::Round)
        return judge(segmentDistance(a.from, a.to, b.from, b.to) - margins);
    if (a.kind == Convex::Kind::Round) return judge(segmentBoxDistance(a, b) - margins);
    if (b.kind == Convex::Kind::Round) return judge(segmentBoxDistance(b, a) - margins);
    const btScalar separation = boxSeparation(a, b);
    if (separation < -kUnsureBand) return ShapeContact::Touching;
    if (separation > margins + kUnsureBand) return ShapeContact::Apart;
    return ShapeContact::Unsure;  // between the cores' lower bound and the margins
}

// A convex shape against a plane, as Bullet's convex-plane test measures it: the deepest point of the
// convex shape with its margin (a box with its full, sharp extents).
ShapeContact planeContact(const Convex& c, const btStaticPlaneShape& plane, const btTransform& tp) {
    const btVector3 normal = tp.getBasis() * plane.getPlaneNormal();
    const btScalar offset = plane.getPlaneConstant() + normal.dot(tp.getOrigin());
    if (c.kind == Convex::Kind::Round)
        return judge(std::min(normal.dot(c.from), normal.dot(c.to)) - offset - c.margin);
    btScalar extent = 0;
    for (int k = 0; k < 3; ++k) extent += (c.half[k] + c.margin) * std::abs(c.basis.getColumn(k).dot(normal));
    return judge(normal.dot(c.center) - extent - offset);
}

}  // namespace

ShapeContact shapeContact(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb) {
    Convex ca, cb;
    const bool convexA = describe(a, ta, ca), convexB = describe(b, tb, cb);
    if (convexA && convexB) return convexContact(ca, cb);
    if (convexA && b.getShapeType() == STATIC_PLANE_PROXYTYPE && unscaled(b))
        return planeContact(ca, static_cast<const btStaticPlaneShape&>(b), tb);
    if (convexB && a.getShapeType() == STATIC_PLANE_PROXYTYPE && unscaled(a))
        return planeContact(cb, static_cast<const btStaticPlaneShape&>(a), ta);
    return ShapeContact::Unsure;
}

}  // namespace engine

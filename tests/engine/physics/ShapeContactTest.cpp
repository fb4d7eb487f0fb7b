// The closed-form contact answers against Bullet's own contact test, shape pair by shape pair: just
// inside and just outside the touching distance, and over many random poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/ShapeContact.h"

using namespace engine;

namespace {

// The shape is held by shared_ptr because Bullet's collision objects keep a bare pointer to it and
// do not own it. The name serves the failure messages.
struct Shape {
    std::string name;
    std::shared_ptr<btCollisionShape> shape;
};

// Boxes with the margins the scene gives them (at most 0.04, a fifth of the smallest half extent).
std::shared_ptr<btCollisionShape> box(btVector3 half) {
    auto b = std::make_shared<btBoxShape>(half);
    // The thin box, with a smallest half extent of 0.05, gets 0.2 * 0.05 = 0.01; the other one,
    // with 0.5, is capped at 0.04. Setting the margin on a btBoxShape keeps its outer size and
    // moves the core inwards.
    b->setMargin(std::min(btScalar(0.04), btScalar(0.2) * half[half.minAxis()]));
    return b;
}

std::vector<Shape> shapes() {
    return {
        {"sphere", std::make_shared<btSphereShape>(0.6f)},
        {"small sphere", std::make_shared<btSphereShape>(0.05f)},
        {"capsule", std::make_shared<btCapsuleShape>(0.45f, 0.3f)},
        {"capsule x", std::make_shared<btCapsuleShapeX>(0.2f, 1.0f)},
        {"capsule z", std::make_shared<btCapsuleShapeZ>(0.3f, 0.6f)},
        {"box", box({0.5f, 1.5f, 1.0f})},
        {"thin box", box({4.0f, 0.05f, 2.0f})},
    };
}

// Gives a random rotation and an origin within plus or minus `spread` on each axis. A quaternion
// near zero length is replaced by the identity first, since normalising it would divide by almost
// nothing.
btTransform pose(std::mt19937& rng, float spread) {
    std::uniform_real_distribution<float> unit(-1, 1);
    btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng));
    if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
    q.normalize();
    return btTransform(q, btVector3(unit(rng), unit(rng), unit(rng)) * spread);
}

// What btCollisionWorld::contactPairTest answers: the least contact distance it reports (a pair
// touches at 0 or less), or "far" beyond a metre.
class BulletAnswer {
public:
    // Also the answer when Bullet reports no contact point; being large and positive, it makes
    // touching() false without a special case.
    static constexpr btScalar far = 1e9f;
    BulletAnswer() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}
    btScalar distance(btCollisionShape& a, const btTransform& ta, btCollisionShape& b, const btTransform& tb) {
        btCollisionObject oa, ob;
        oa.setCollisionShape(&a);
        oa.setWorldTransform(ta);
        ob.setCollisionShape(&b);
        ob.setWorldTransform(tb);
        struct Probe : btCollisionWorld::ContactResultCallback {
            btScalar least = far;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // One pair can report several points, for instance the corners of a box on a face,
                // and the deepest of them decides.
                least = std::min(least, cp.getDistance());
                return 0;
            }
        } probe;
        // Lets Bullet report pairs that are still up to a metre apart, so the tests get a positive
        // distance to compare with and not just a yes or no.
        probe.m_closestDistanceThreshold = 1;
        world_.contactPairTest(&oa, &ob, probe);
        return probe.least;
    }
    bool touching(btCollisionShape& a, const btTransform& ta, btCollisionShape& b, const btTransform& tb) {
        return distance(a, ta, b, tb) <= 0;
    }

private:
    // The order of these members matters: they are built in the order declared, and the dispatcher
    // and the world take pointers to the ones before them.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
};

const char* text(ShapeContact c) {
    switch (c) {
        case ShapeContact::Apart: return "apart";
        case ShapeContact::Touching: return "touching";
        case ShapeContact::Unsure: return "unsure";
    }
    return "?";
}

class ShapeContactTest : public ::testing::Test {
protected:
    BulletAnswer bullet;
    // Distance along `direction` at which b starts to touch a, by Bullet (bisection from far away).
    float touchingDistance(const Shape& a, const btTransform& ta, const Shape& b, const btMatrix3x3& rb,
                           const btVector3& direction) {
        // At 0 the origins coincide, and each of the convex shapes contains its own origin, so the
        // pair overlaps. At 20 it is clear, as the farthest corner, on the thin box, is about 4.5
        // from its centre. Between the two there is a single crossing, and 60 halvings narrow it
        // to float precision.
        float inside = 0, outside = 20;
        for (int i = 0; i < 60; ++i) {
            const float mid = 0.5f * (inside + outside);
            const btTransform tb(rb, ta.getOrigin() + direction * mid);
            (bullet.touching(*a.shape, ta, *b.shape, tb) ? inside : outside) = mid;
        }
        return 0.5f * (inside + outside);
    }
};

}  // namespace

bool isBox(const Shape& s) { return s.shape->getShapeType() == BOX_SHAPE_PROXYTYPE; }

TEST_F(ShapeContactTest, EveryPairAgreesWithBulletJustInsideAndJustOutsideTouching) {
    std::mt19937 rng(7);
    const auto all = shapes();
    std::uniform_real_distribution<float> unit(-1, 1);
    int decidedNearTouching = 0;
    for (const Shape& a : all)
        for (const Shape& b : all)
            for (int trial = 0; trial < 12; ++trial) {
                const btTransform ta = pose(rng, 1);
                // Only the rotation is used; b's position comes from the search along the
                // direction.
                const btMatrix3x3 rb = pose(rng, 1).getBasis();
                btVector3 direction(unit(rng), unit(rng), unit(rng));
                if (direction.length2() < 1e-4f) direction = btVector3(1, 0, 0);
                direction.normalize();
                const float touch = touchingDistance(a, ta, b, rb, direction);
                // Step away from the touching pose, either way, until Bullet puts the pair 2 mm or
                // more inside or apart (a grazing direction needs more than 2 mm of travel), and deep.
                for (const float side : {-1.0f, 1.0f}) {
                    // The travel grows by half each time, 1 mm, 1.5, 2.25 and so on to 0.985 m: 18
                    // steps, dense near the touching pose and sparse far from it.
                    for (float travel = 0.001f; travel < 1.0f; travel *= 1.5f) {
                        // Moving further in would carry b past a's origin and out on the other
                        // side, where less distance no longer means deeper.
                        if (touch + side * travel < 0) break;
                        const btTransform tb(rb, ta.getOrigin() + direction * (touch + side * travel));
                        const btScalar d = bullet.distance(*a.shape, ta, *b.shape, tb);
                        const ShapeContact c = shapeContact(*a.shape, ta, *b.shape, tb);
                        // Within 2 mm of touching, Unsure is accepted, but an answer that does
                        // commit itself must still be on Bullet's side.
                        if (std::abs(d) < 0.002f) {
                            if (c != ShapeContact::Unsure) {
                                EXPECT_EQ(c == ShapeContact::Touching, d <= 0) << a.name << " / " << b.name;
                            }
                            continue;
                        }
                        if (std::abs(d) < 0.01f && c != ShapeContact::Unsure) ++decidedNearTouching;
                        // Two boxes may stay unsure between their cores' separating-axis bound and their margins.
                        if (c == ShapeContact::Unsure && isBox(a) && isBox(b) && d > -0.1f && d < 0.2f) continue;
                        // Unsure fails here as well, since its text matches neither word; past the
                        // two exceptions above a decision is required.
                        EXPECT_EQ(text(c), std::string(d <= 0 ? "touching" : "apart"))
                            << a.name << " / " << b.name << " trial " << trial << " travel " << side * travel << " bullet distance " << d;
                    }
                }
            }
    // Keeps the test from passing by answering Unsure near contact. There are 7 * 7 * 12 = 588
    // trials, so this asks for about five decided poses in each.
    EXPECT_GT(decidedNearTouching, 3000);  // within 1 cm of touching, decided
}

TEST_F(ShapeContactTest, RandomPosesAgreeWithBulletAndAreRarelyLeftToIt) {
    std::mt19937 rng(11);
    const auto all = shapes();
    int unsure = 0, decided = 0;
    for (const Shape& a : all)
        for (const Shape& b : all)
            for (int trial = 0; trial < 300; ++trial) {
                const btTransform ta = pose(rng, 1.5f), tb = pose(rng, 1.5f);
                const ShapeContact c = shapeContact(*a.shape, ta, *b.shape, tb);
                if (c == ShapeContact::Unsure) {
                    ++unsure;
                    continue;
                }
                ++decided;
                const bool touching = bullet.touching(*a.shape, ta, *b.shape, tb);
                EXPECT_EQ(text(c), std::string(touching ? "touching" : "apart")) << a.name << " / " << b.name << " trial " << trial;
            }
    // Of the 14700 poses at most 287 may be unsure, just under 2 %.
    EXPECT_LT(unsure, decided / 50);
}

TEST_F(ShapeContactTest, PlanesMeetConvexShapesAsBulletMeetsThem) {
    btStaticPlaneShape ground(btVector3(0, 1, 0), 0);
    btStaticPlaneShape tilted(btVector3(0, 0, 1), 2);
    std::mt19937 rng(5);
    for (const Shape& s : shapes())
        for (btStaticPlaneShape* plane : {&ground, &tilted})
            for (int trial = 0; trial < 40; ++trial) {
                const btTransform tp = pose(rng, 1);
                const btMatrix3x3 rs = pose(rng, 1).getBasis();
                const btVector3 normal = tp.getBasis() * plane->getPlaneNormal();
                // A point on the plane in world space. The tilted plane has the constant 2, so its
                // surface lies 2 along the normal from its own origin, which a check that ignored
                // the constant would get wrong.
                const btVector3 onPlane = tp.getOrigin() + normal * plane->getPlaneConstant();
                // The deepest point of the shape rests on the plane at height 0.
                float inside = -5, outside = 5;
                // The search runs over the height of the shape's origin above the plane.
                // Everything below a static plane counts as inside it, so -5 touches, and +5 is
                // beyond the reach of the farthest corner.
                for (int i = 0; i < 60; ++i) {
                    const float mid = 0.5f * (inside + outside);
                    const bool hit = bullet.touching(*plane, tp, *s.shape, btTransform(rs, onPlane + normal * mid));
                    (hit ? inside : outside) = mid;
                }
                // Here Unsure is not accepted even 3 mm from the surface, and both argument orders
                // must give the same answer.
                for (const float offset : {-0.2f, -0.003f, 0.003f, 0.2f}) {
                    const btTransform ts(rs, onPlane + normal * (inside + offset));
                    const char* expected = offset < 0 ? "touching" : "apart";
                    EXPECT_EQ(text(shapeContact(*s.shape, ts, *plane, tp)), std::string(expected)) << s.name << " offset " << offset;
                    EXPECT_EQ(text(shapeContact(*plane, tp, *s.shape, ts)), std::string(expected)) << s.name << " offset " << offset;
                }
            }
}

// The shapes share one pose and overlap, yet the answer must be Unsure: it depends on the kind of
// shape, not on the distance. The scaled sphere is of a known type and is still left to Bullet.
TEST_F(ShapeContactTest, ShapesItDoesNotKnowAreLeftToBullet) {
    btSphereShape sphere(0.5f);
    btCylinderShape cylinder(btVector3(0.5f, 1, 0.5f));
    btCompoundShape compound;
    // The compound stores a bare pointer to the child, so the sphere is declared first and
    // outlives it.
    compound.addChildShape(btTransform::getIdentity(), &sphere);
    btSphereShape scaled(0.5f);
    scaled.setLocalScaling(btVector3(2, 2, 2));
    btStaticPlaneShape plane(btVector3(0, 1, 0), 0);
    const btTransform at = btTransform::getIdentity();
    EXPECT_EQ(shapeContact(sphere, at, cylinder, at), ShapeContact::Unsure);
    EXPECT_EQ(shapeContact(compound, at, sphere, at), ShapeContact::Unsure);
    EXPECT_EQ(shapeContact(sphere, at, scaled, at), ShapeContact::Unsure);
    EXPECT_EQ(shapeContact(plane, at, plane, at), ShapeContact::Unsure);
}

/*
 * Steps rigid bodies through short scenes and checks where they end up, how fast they move and
 * which colliders belong to them. The fixture's helpers make an object, give it a body and a
 * collider, and run(n) then advances the scene by n fixed steps. Forces, velocities and transform
 * changes are made between runs, and their effect is read after the next one. Resting heights and
 * force modes are tables of cases fed to one parameterised test each; the other tests build their
 * own scene. The last one fills components from JSON by way of their registered types and needs no
 * step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/scene/Registry.h"

using namespace engine;
using physics_test::PhysicsTest;

namespace {

// The size is a box's edge, a sphere's diameter or a capsule's full height, whose radius is then a
// quarter of it. The capsule case expects 0 because the object's origin lies at the capsule's
// foot, while boxes and spheres have it at their middle.
struct RestCase {
    const char* shape;
    float size;
    float restingY;  // height of the object's origin at rest
};

class Resting : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(Resting, FallsOntoTheGroundAndRestsAtItsHeight) {
    const RestCase c = GetParam();
    GameObject* o = object("Falling", {0, 5, 0});
    body(o);
    if (std::string(c.shape) == "box")
        box(o, Vector3(c.size));
    else if (std::string(c.shape) == "sphere")
        sphere(o, c.size / 2);
    else
        capsule(o, c.size / 4, c.size);
    // 200 steps are 4 s. The fall from 5 m takes about one, which leaves the rest for bounces and
    // sliding to die out before the speed is read.
    run(200);
    EXPECT_NEAR(o->transform().position().y, c.restingY, 0.02f);
    EXPECT_NEAR(glm::length(o->getComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Resting,
                         ::testing::Values(RestCase{"box", 1, 0.5f}, RestCase{"box", 2, 1.0f}, RestCase{"sphere", 1, 0.5f},
                                           RestCase{"capsule", 2, 0.0f}));

struct ForceCase {
    ForceMode mode;
    float mass;
    Vector3 input;
    Vector3 expectedDv;  // for a fixed step of 0.02 s
};

class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, GiveTheVelocityChangeOfTheirMode) {
    const ForceCase c = GetParam();
    GameObject* o = object("Body", {0, 10, 0});
    Rigidbody* b = body(o, c.mass, false);
    sphere(o, 0.5f);
    // This step brings the new body into the simulation before its velocity is sampled; with
    // gravity off, the difference taken later is what the force alone added.
    run(1);
    const Vector3 before = b->velocity();
    b->addForce(c.input, c.mode);
    run(1);
    const Vector3 dv = b->velocity() - before;
    // The tolerance is 1 % of the expected change, 0.0125 for 1.25, plus a small constant so that
    // axes expected to stay at 0 are not held to exact equality.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(dv[axis], c.expectedDv[axis], std::abs(c.expectedDv[axis]) * 0.01f + 1e-5f) << "axis " << axis;
}

// Impulse leaves out the step, 4 / 2 = 2, and VelocityChange leaves out the mass as well, so 3
// stays 3 on a body of 7. Acceleration ignores the mass: -18 * 0.02 = -0.36 even at mass 50.
INSTANTIATE_TEST_SUITE_P(
    Modes, Forces,
    ::testing::Values(ForceCase{ForceMode::Force, 1, {100, 0, 0}, {2, 0, 0}},             // F dt / m
                      ForceCase{ForceMode::Force, 4, {0, 250, -100}, {0, 1.25f, -0.5f}},
                      ForceCase{ForceMode::Acceleration, 1, {10, 0, 0}, {0.2f, 0, 0}},  // a dt
                      ForceCase{ForceMode::Acceleration, 50, {0, -18, 0}, {0, -0.36f, 0}},
                      ForceCase{ForceMode::Impulse, 2, {4, 0, 0}, {2, 0, 0}},
                      ForceCase{ForceMode::VelocityChange, 7, {0, 0, 3}, {0, 0, 3}}));

TEST_F(PhysicsTest, ForceUsesTheFixedStepInForceWhenItIsChanged) {
    scene.clock().fixedDeltaTime = 0.01f;
    GameObject* o = object("Body", {0, 10, 0});
    Rigidbody* b = body(o, 2, false);
    sphere(o, 0.5f);
    run(1);
    b->addForce({100, 0, 0});
    run(1);
    // 100 * 0.01 / 2 = 0.5. A step still taken as 0.02 would give 1.0, far outside the tolerance.
    EXPECT_NEAR(b->velocity().x, 100 * 0.01f / 2, 0.005f);
}

TEST_F(PhysicsTest, FrozenRotationKeepsACapsuleUprightUnderASideForce) {
    // Runs the same push on a free or a frozen capsule and returns its tilt. The dot product is
    // clamped before the arc cosine because rounding can lift it just above 1, where acos gives
    // NaN and the comparisons would fail.
    auto push = [this](bool freeze) {
        GameObject* o = object(freeze ? "Frozen" : "Free", {freeze ? 5.0f : -5.0f, 0, 0});
        Rigidbody* b = body(o, 1);
        capsule(o, 0.4f, 2.0f);
        if (freeze) b->constraints = FreezeRotation;
        run(20);
        // The force is added anew before each of the 30 steps, which makes a steady push of 0.6 s.
        for (int i = 0; i < 30; ++i) {
            b->addForce({40, 0, 0});
            run(1);
        }
        // Tilt of the capsule's axis from the vertical, in degrees.
        return std::acos(std::clamp(glm::dot(o->transform().up(), Vector3(0, 1, 0)), -1.0f, 1.0f)) * kRad2Deg;
    };
    EXPECT_GT(push(false), 5.0f) << "the push must be strong enough to tip a free capsule";
    EXPECT_LT(push(true), 0.01f);
}

TEST_F(PhysicsTest, FrozenPositionAxisDoesNotMove) {
    GameObject* o = object("Rail", {0, 3, 0});
    Rigidbody* b = body(o, 1, true);
    box(o, Vector3(1));
    b->constraints = FreezePositionY | FreezeRotation;
    run(1);
    b->addForce({50, 0, 0});
    // The upward 5 m/s goes straight against the frozen axis, and gravity is on too, so y stays at
    // 3 only if the constraint holds against both.
    b->setVelocity({1, 5, 0});
    run(10);
    EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-4f);
    EXPECT_GT(o->transform().position().x, 0.2f);
}

TEST_F(PhysicsTest, GravitySwitchAndDrag) {
    GameObject* o = object("Floating", {0, 4, 0});
    Rigidbody* b = body(o, 1, false);
    sphere(o, 0.5f);
    run(10);
    EXPECT_NEAR(o->transform().position().y, 4.0f, 1e-4f);

    b->drag = 10;
    b->setVelocity({5, 0, 0});
    run(1);
    // One step of drag scales the velocity by 1 - drag * step: with 0.02 s that is 1 - 0.2, so 5
    // becomes 4.
    EXPECT_NEAR(b->velocity().x, 5 * (1 - 10 * step()), 1e-3f);

    b->useGravity = true;
    b->drag = 0;
    run(10);
    EXPECT_LT(b->velocity().y, -1.5f);
}

TEST_F(PhysicsTest, BodyFollowsItsTransformWhenCodeTeleportsIt) {
    GameObject* o = object("Teleported", {0, 0.5f, 0});
    body(o);
    box(o, Vector3(1));
    run(10);
    o->transform().setPosition({20, 3, -7});
    run(1);
    const Vector3 p = o->transform().position();
    EXPECT_NEAR(p.x, 20, 1e-3f);
    EXPECT_NEAR(p.z, -7, 1e-3f);
    // The body must carry on from the new place: below 3 because gravity acts in that step, but by
    // a few millimetres, not the 0.1 allowed.
    EXPECT_LT(p.y, 3.0f);
    EXPECT_GT(p.y, 2.9f);
    run(150);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, StaticColliderFollowsCodeMovesAndChildCollidersMoveWithTheirBody) {
    GameObject* shelf = object("Shelf", {0, 2, 0});
    box(shelf, {4, 1, 4});
    GameObject* o = object("Crate", {0, 4, 0});
    body(o);
    // The part has a collider but no body of its own, so the crate's body has to take its box in
    // for the crate to be held up at all.
    GameObject* part = scene.createObject("Part", o);
    part->transform().setLocalPosition({0, 0, 0});
    box(part, Vector3(1));
    run(100);
    EXPECT_NEAR(o->transform().position().y, 3.0f, 0.03f);  // on top of the shelf (top at 2.5)
    shelf->transform().setPosition({0, 1, 0});
    run(100);
    // The shelf's top drops from 2.5 to 1.5. The crate had come to rest, so it has to start
    // falling again when its support is moved away by code.
    EXPECT_NEAR(o->transform().position().y, 2.0f, 0.03f);
    EXPECT_NEAR(part->transform().position().y, 2.0f, 0.03f);
}

TEST_F(PhysicsTest, ColliderJoinsABodyAddedLaterOrAParentBodyItIsMovedUnder) {
    GameObject* crate = object("Crate", {0, 3, 0});
    box(crate, Vector3(1));
    run(5);
    // Exact equality is meant: without a body the simulation may not write to the transform, not
    // even a rounded copy of the same value.
    EXPECT_EQ(crate->transform().position().y, 3.0f) << "static without a body";
    Rigidbody* b = body(crate);
    run(100);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(crate->getComponent<BoxCollider>()->attachedRigidbody(), b);

    GameObject* lid = object("Lid", {5, 3, 0});
    BoxCollider* lidBox = box(lid, {1, 0.2f, 1});
    run(2);
    EXPECT_EQ(lidBox->attachedRigidbody(), nullptr);
    lid->setParent(crate);
    // 0.6 is half the crate plus half the lid, 0.5 + 0.1, so the lid lies flush on top. The new
    // attachment is read after further steps, not straight after setParent.
    lid->transform().setLocalPosition({0, 0.6f, 0});
    run(2);
    EXPECT_EQ(lidBox->attachedRigidbody(), b);
    // This destroys the component alone; the crate and both colliders live on and must become
    // static again.
    scene.destroy(b);
    run(2);
    EXPECT_EQ(lidBox->attachedRigidbody(), nullptr);
    const float y = crate->transform().position().y;
    run(20);
    EXPECT_EQ(crate->transform().position().y, y) << "static again once its body is gone";
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
    GameObject* pusher = object("Pusher", {-3, 0.5f, 0});
    Rigidbody* k = body(pusher, 1);
    k->isKinematic = true;
    box(pusher, Vector3(1));
    GameObject* crate = object("Crate", {0, 0.5f, 0});
    body(crate, 1);
    box(crate, Vector3(1));
    for (int i = 0; i < 60; ++i) {
        // 0.1 per step is 5 m/s at the usual step. Sixty steps take the pusher from -3 to 3,
        // through the place where the crate stood.
        pusher->transform().translate({0.1f, 0, 0});
        run(1);
    }
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 2.0f);
}

TEST_F(PhysicsTest, ReadsItsFieldsFromJsonThroughTheRegistry) {
    const TypeInfo* t = Registry::find("Rigidbody");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(Registry::find("BoxCollider"), nullptr);
    ASSERT_NE(Registry::find("SphereCollider"), nullptr);
    const TypeInfo* capsuleType = Registry::find("CapsuleCollider");
    ASSERT_NE(capsuleType, nullptr);
    GameObject* o = object("FromJson", {0, 0, 0});
    // addComponent with a TypeInfo hands back a general component, so the cast is right only
    // because the type was looked up by the matching name.
    auto* b = static_cast<Rigidbody*>(o->addComponent(*t));
    auto* c = static_cast<CapsuleCollider*>(o->addComponent(*capsuleType));
    ReadContext ctx;
    t->readFields(*b, Json::parse(R"({"mass": 3, "drag": 1.5, "angularDrag": 2, "useGravity": false,
                                     "isKinematic": true, "constraints": 112})"),
                  ctx);
    capsuleType->readFields(*c, Json::parse(R"({"radius": 0.3, "height": 1.8, "direction": 1, "center": [0, 0.9, 0],
                                               "isTrigger": true})"),
                            ctx);
    EXPECT_EQ(b->mass, 3);
    EXPECT_EQ(b->drag, 1.5f);
    EXPECT_EQ(b->angularDrag, 2);
    EXPECT_FALSE(b->useGravity);
    EXPECT_TRUE(b->isKinematic);
    EXPECT_TRUE(b->freezeRotation());
    // 0.3, 1.8 and 0.9 have no exact float, hence the tolerant comparison; 3, 1.5 and 2 above are
    // exact and can be compared with ==.
    EXPECT_FLOAT_EQ(c->radius, 0.3f);
    EXPECT_FLOAT_EQ(c->height, 1.8f);
    EXPECT_TRUE(c->isTrigger);
    EXPECT_FLOAT_EQ(c->center.y, 0.9f);
}

}  // namespace

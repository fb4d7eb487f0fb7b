// Pairs of static and kinematic solids are left out of the broad phase: the same scene played with
// and without them reports the same enters, exits and collisions and moves its dynamic bodies alike.
#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Vector3;

namespace {

struct Outcome {
    Yard::Heard heard;
    std::vector<Vector3> dynamicPath;  // the dynamic bodies, step by step
    int pairs = 0;
};

// The yard's walkers crossing a wall, each other and a trigger, a crate thrown at one of them, and one
// walker handed to the physics early on.
Outcome play(bool skipInertPairs) {
    engine::Scene scene;
    auto& world = scene.system<engine::PhysicsWorld>();
    world.setSkipsInertPairs(skipInertPairs);
    Yard yard(scene);
    engine::GameObject* crate = yard.object("Crate", {0, 0.3f, -4});
    crate->addComponent<engine::Rigidbody>()->mass = 1;
    crate->addComponent<engine::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    crate->getComponent<engine::Rigidbody>()->setVelocity({0, 0, 10});

    Outcome out;
    for (int i = 0; i < 150; ++i) {
        yard.play(i);
        out.dynamicPath.push_back(crate->transform().position());
        out.dynamicPath.push_back(yard.walkers[0]->transform().position());
    }
    out.heard = yard.heard();
    out.pairs = world.pairCount();
    return out;
}

TEST(InertPairs, AreNeverFormedAndNothingReportedOrMovedChanges) {
    const Outcome with = play(false);
    const Outcome without = play(true);
    for (const auto& [name, log] : with.heard) EXPECT_EQ(without.heard.at(name), log) << name;
    ASSERT_EQ(without.dynamicPath.size(), with.dynamicPath.size());
    // The solver meets the contacts of one island in the order of the world's contact manifolds, which
    // the left-out pairs shift: bodies pressed together (here the walker handed over inside another)
    // drift apart by rounding, a few centimetres over the run; with every pair kept, the paths are the
    // same to the bit. A long seeded run, being chaotic, takes another course from such a drift.
    float drift = 0;
    for (size_t i = 0; i < with.dynamicPath.size(); ++i)
        drift = std::max(drift, glm::length(without.dynamicPath[i] - with.dynamicPath[i]));
    EXPECT_LT(drift, 0.05f);
    EXPECT_EQ(play(false).dynamicPath, with.dynamicPath) << "a run repeats itself exactly";

    // The scene did what it is for: contacts with walkers, a trigger crossed, a walker handed over.
    const auto has = [&](const std::string& who, const std::string& what) { return Yard::heardThat(with.heard, who, what); };
    EXPECT_TRUE(has("Crate", "hit:C")) << "a dynamic body meets a kinematic one";
    EXPECT_TRUE(has("Gate", "enter:C") && has("Gate", "exit:C")) << "a kinematic body crosses a trigger";
    EXPECT_TRUE(has("A", "hit:Ground")) << "the walker handed to the physics meets the ground at once";
    EXPECT_TRUE(has("A", "hit:B")) << "and the kinematic walker it stood in";
    EXPECT_TRUE(with.heard.at("Wall").empty()) << "B walks through the wall kinematically and reports nothing";
    EXPECT_NEAR(with.dynamicPath.back().y, 0, 0.05f) << "the handed-over walker stands on the ground";

    // Left out: the kinematic walkers against the ground, each other and the wall.
    EXPECT_LT(without.pairs, with.pairs);
    EXPECT_GE(with.pairs - without.pairs, 2) << "at least B and C on the ground";
}

}  // namespace

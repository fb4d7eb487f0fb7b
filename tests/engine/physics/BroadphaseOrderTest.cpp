// How the broad phase keeps its tree (how far a moving volume reaches ahead, when it is re-filed) is
// not an outcome: pairs are dispatched and contacts solved in the order of the objects, so the same
// scene played with and without the motion prediction hears the same events and moves to the bit.
#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Quaternion;
using engine::Vector3;

namespace {

struct Outcome {
    Yard::Heard heard;
    std::vector<Vector3> positions;  // the dynamic bodies, step by step
    std::vector<Quaternion> rotations;
};

// The yard's walkers crossing a wall, a trigger and a pile of crates; crates dropped on each other and
// thrown into the pile (islands of several contacts, solved in some order), and one walker handed to
// the physics inside another.
Outcome play(bool predictsMotion) {
    engine::Scene scene;
    auto& world = scene.system<engine::PhysicsWorld>();
    world.setPredictsMotion(predictsMotion);
    Yard yard(scene);
    std::vector<engine::GameObject*> dynamic;
    auto crate = [&](const std::string& name, const Vector3& at, const Vector3& velocity) {
        engine::GameObject* o = yard.object(name, at);
        o->transform().setRotation(glm::angleAxis(0.3f * static_cast<float>(dynamic.size()), Vector3(0, 1, 0)));
        auto* b = o->addComponent<engine::Rigidbody>();
        b->mass = 1;
        o->addComponent<engine::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
        b->setVelocity(velocity);
        dynamic.push_back(o);
    };
    for (int i = 0; i < 4; ++i) crate("Pile" + std::to_string(i), {0.1f * static_cast<float>(i), 0.3f + 0.65f * static_cast<float>(i), -3}, {});
    crate("Thrown", {0, 0.5f, -7}, {0, 1, 9});
    crate("Runner", {-1, 0.3f, -3.5f}, {4, 0, 0});
    dynamic.push_back(yard.walkers[0]);

    Outcome out;
    for (int i = 0; i < 150; ++i) {
        yard.play(i);
        for (engine::GameObject* o : dynamic) {
            out.positions.push_back(o->transform().position());
            out.rotations.push_back(o->transform().rotation());
        }
    }
    out.heard = yard.heard();
    return out;
}

TEST(BroadphaseOrder, MotionPredictionChangesNoEventAndNoPathToTheBit) {
    const Outcome predicted = play(true);
    const Outcome plain = play(false);
    for (const auto& [name, log] : plain.heard) EXPECT_EQ(predicted.heard.at(name), log) << name;
    ASSERT_EQ(predicted.positions.size(), plain.positions.size());
    size_t firstDifference = plain.positions.size();
    for (size_t i = 0; i < plain.positions.size() && firstDifference == plain.positions.size(); ++i)
        if (predicted.positions[i] != plain.positions[i] || predicted.rotations[i] != plain.rotations[i]) firstDifference = i;
    EXPECT_EQ(firstDifference, plain.positions.size()) << "the paths part at sample " << firstDifference;

    // The scene did what it is for: a pile knocked about, walkers meeting crates, a trigger crossed.
    const auto has = [&](const std::string& who, const std::string& what) { return Yard::heardThat(plain.heard, who, what); };
    EXPECT_TRUE(has("Pile1", "hit:Pile0") && has("Pile2", "hit:Pile1")) << "crates rest on each other";
    EXPECT_TRUE(has("Thrown", "hit:Pile0") || has("Thrown", "hit:Pile1") || has("Thrown", "hit:Pile2"))
        << "the thrown crate reaches the pile";
    EXPECT_TRUE(has("Gate", "enter:C") && has("Gate", "exit:C")) << "a kinematic body crosses a trigger";
    EXPECT_TRUE(has("A", "hit:B")) << "the walker handed over meets the kinematic walker it stood in";
}

}  // namespace

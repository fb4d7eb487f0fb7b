// Pairs of static and kinematic solids are left out of the broad phase: the same scene played with
// and without them reports the same enters, exits and collisions and moves its dynamic bodies alike.
#include <map>

#include "PhysicsFixture.h"

using namespace physics_test;
using engine::Vector3;

namespace {

struct Outcome {
    std::map<std::string, std::vector<std::string>> heard;  // object name -> its events in order
    std::vector<Vector3> dynamicPath;                       // the dynamic bodies, step by step
    int pairs = 0;
};

// Kinematic walkers crossing a wall, each other and a trigger, a crate thrown at one of them, and one
// walker handed to the physics early on.
Outcome play(bool skipInertPairs) {
    engine::Scene scene;
    auto& world = scene.system<engine::PhysicsWorld>();
    world.setSkipsInertPairs(skipInertPairs);
    Outcome out;
    std::vector<Events*> listeners;
    auto object = [&](const std::string& name, const Vector3& at) {
        engine::GameObject* o = scene.createObject(name);
        o->transform().setPosition(at);
        listeners.push_back(o->addComponent<Events>());
        return o;
    };
    auto walker = [&](const std::string& name, const Vector3& at) {
        engine::GameObject* o = object(name, at);
        auto* b = o->addComponent<engine::Rigidbody>();
        b->isKinematic = true;
        b->constraints = engine::FreezeRotation;
        auto* c = o->addComponent<engine::CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        return o;
    };
    engine::GameObject* wall = object("Wall", {3, 1.5f, 0});
    wall->addComponent<engine::BoxCollider>()->size = {1, 3, 6};
    engine::GameObject* gate = object("Gate", {0, 1, 2});
    auto* gateBox = gate->addComponent<engine::BoxCollider>();
    gateBox->isTrigger = true;
    gateBox->size = {2, 2, 1};
    std::vector<engine::GameObject*> walkers = {walker("A", {-3, 0, 0}), walker("B", {-3, 0, 0.5f}), walker("C", {0, 0, -1})};
    engine::GameObject* crate = object("Crate", {0, 0.3f, -4});
    crate->addComponent<engine::Rigidbody>()->mass = 1;
    crate->addComponent<engine::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    crate->getComponent<engine::Rigidbody>()->setVelocity({0, 0, 10});

    const float step = scene.clock().fixedDeltaTime;
    for (int i = 0; i < 150; ++i) {
        // A and B walk east through the wall's side of the yard, C north through the gate.
        for (engine::GameObject* w : {walkers[0], walkers[1]})
            if (w->getComponent<engine::Rigidbody>()->isKinematic) w->transform().setPosition(w->transform().position() + Vector3(3 * step, 0, 0));
        walkers[2]->transform().setPosition(walkers[2]->transform().position() + Vector3(0, 0, 2 * step));
        if (i == 20) {
            auto* handed = walkers[0]->getComponent<engine::Rigidbody>();
            handed->isKinematic = false;
            handed->setVelocity({8, 0, 0});
        }
        scene.frame(step);
        out.dynamicPath.push_back(crate->transform().position());
        out.dynamicPath.push_back(walkers[0]->transform().position());
    }
    for (Events* e : listeners) out.heard[e->gameObject()->name] = e->log;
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
    const auto has = [&](const std::string& who, const std::string& what) {
        const auto& log = with.heard.at(who);
        return std::find(log.begin(), log.end(), what) != log.end();
    };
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

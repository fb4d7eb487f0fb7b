// A body walked by its navigation agent: kinematic while the agent drives it, dynamic (velocity kept)
// once the agent lets go, and its volumes report contacts and overlaps either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Records the contacts its object is told about as "enter:" or "hit:" plus the other object's
// name. It can sit on the body or on a volume below it, which shows who received which message.
class Heard : public Component {
public:
    void onTriggerEnter(Collider& other) override { log.push_back("enter:" + other.gameObject()->name); }
    void onCollisionEnter(Collision& c) override { log.push_back("hit:" + c.gameObject->name); }
    bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    std::vector<std::string> log;
};

class AgentBodyTest : public ::testing::Test {
protected:
    Scene scene;
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        GameObject* stage = scene.createObject("Stage");
        // The walls are 1 thick and centred at 10.5, so their inner faces are at x = -10 and 10.
        // No floor collider is added, yet the build must still yield a mesh between them.
        for (const float x : {-10.5f, 10.5f}) {
            GameObject* o = scene.createObject("Wall", stage);
            o->transform().setPosition({x, 1.5f, 0});
            o->addComponent<BoxCollider>()->size = {1, 3, 20};
        }
        ASSERT_FALSE(scene.system<NavMeshSystem>().build(*stage)->empty());
    }

    // A walker as the fighters are made: body, capsule and agent on one object.
    GameObject* walker(const Vector3& at) {
        GameObject* o = scene.createObject("Walker");
        o->transform().setPosition(at);
        auto* body = o->addComponent<Rigidbody>();
        body->constraints = FreezeRotation;
        auto* capsule = o->addComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        // Half of the height of 1.8, so the lower end of the capsule is at the object's origin, on
        // the ground.
        capsule->center = {0, 0.9f, 0};
        auto* a = o->addComponent<NavMeshAgent>();
        a->speed = 4;
        a->acceleration = 100;
        a->radius = 0.4f;
        // The agent was enabled before its fields were set. Switching it off and on places it
        // again with the radius and speed above.
        a->setEnabled(false);
        a->setEnabled(true);
        return o;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(kFrame);
    }
};

TEST_F(AgentBodyTest, TheAgentDrivesItsBodyKinematicallyAndHandsItBackWithItsVelocity) {
    GameObject* o = walker({-6, 0, 0});
    auto* body = o->getComponent<Rigidbody>();
    auto* a = o->getComponent<NavMeshAgent>();
    EXPECT_TRUE(body->drivenByAgent());
    ASSERT_TRUE(a->setDestination({8, 0, 0}));
    // 40 frames are two thirds of a second. The walk of 14 at speed 4 takes 3.5 seconds, so the
    // agent is still at full pace when the velocity is read.
    run(40);
    EXPECT_TRUE(body->movesKinematically());
    // Steps and frames do not line up (50 and 60 a second): a step sees one or two frames of walking.
    EXPECT_GT(body->velocity().x, 3.2f) << "a driven body moves at the agent's pace";
    // One frame of walking, 4/60, seen over a step of 1/50 s reads as about 3.3, and two frames
    // read as about 6.7. The two limits enclose both.
    EXPECT_LT(body->velocity().x, 7.0f);
    EXPECT_EQ(o->transform().position().y, 0) << "no gravity, no ground contact while driven";

    a->setEnabled(false);
    EXPECT_FALSE(body->drivenByAgent());
    const float x = o->transform().position().x;
    run(2);
    EXPECT_GT(body->velocity().x, 2.5f) << "the physics takes over at the walking speed";
    // Two frames at 4 a second cover about 0.13, so passing 0.1 shows that the body kept its speed
    // when the agent let go.
    EXPECT_GT(o->transform().position().x, x + 0.1f) << "and it slides on";
    run(60);
    EXPECT_NEAR(body->velocity().x, 0, 0.05f) << "ground friction stops it";
    EXPECT_NEAR(o->transform().position().y, 0, 0.05f) << "it rests on the ground";

    a->setEnabled(true);
    EXPECT_TRUE(body->drivenByAgent()) << "driven again once back on the mesh";
    a->setEnabled(false);
    // Moved while the agent is off, so that enabling it has to look for the mesh from a height of
    // 5 and finds none in reach.
    o->transform().setPosition({0, 5, 0});
    a->setEnabled(true);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(body->drivenByAgent()) << "an agent off the mesh drives nothing";
    run(30);
    EXPECT_LT(o->transform().position().y, 4.0f) << "it falls";
}

TEST_F(AgentBodyTest, ADrivenBodyPushesDynamicBodiesAndItsVolumesStillReport) {
    GameObject* o = walker({-6, 0, 0});
    auto* heardByWalker = o->addComponent<Heard>();
    // The sensor is a child of the walker and has no body of its own, so it travels with the
    // walker's driven body.
    GameObject* sensor = scene.createObject("Sensor", o);
    sensor->transform().setLocalPosition({0, 1, 0});
    auto* sensorSphere = sensor->addComponent<SphereCollider>();
    sensorSphere->isTrigger = true;
    sensorSphere->radius = 0.3f;
    auto* heardBySensor = sensor->addComponent<Heard>();

    GameObject* crate = scene.createObject("Crate");
    // The crate stands on the ground, half its height up, right on the straight line from the
    // walker to its target.
    crate->transform().setPosition({-2, 0.4f, 0});
    crate->addComponent<Rigidbody>()->mass = 1;
    crate->addComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    GameObject* gate = scene.createObject("Gate");
    gate->transform().setPosition({0, 1, 3});
    auto* gateBox = gate->addComponent<BoxCollider>();
    gateBox->isTrigger = true;
    gateBox->size = {1, 2, 1};
    auto* heardByGate = gate->addComponent<Heard>();

    auto* a = o->getComponent<NavMeshAgent>();
    a->obstacleAvoidanceType = 0;
    ASSERT_TRUE(a->setDestination({2, 0, 0}));
    // Two seconds at speed 4 cover the distance of 8 from x = -6 to 2, which leaves no time to be
    // held up at the crate.
    run(120);
    EXPECT_TRUE(heardByWalker->has("hit:Crate")) << heardByWalker->log.size();
    EXPECT_GT(o->transform().position().x, 1.5f) << "the crate does not hold the walker back";
    // Touching centres are 0.8 apart, 0.4 for the capsule's radius and 0.4 for half the crate. The
    // limit of 0.75 allows a slight overlap.
    EXPECT_GT(crate->transform().position().x, o->transform().position().x + 0.75f) << "pushed ahead of it";

    // The gate is centred above this target. The way there is about 3.6 long, some 0.9 seconds,
    // and 90 frames give 1.5.
    ASSERT_TRUE(a->setDestination({0, 0, 3}));
    run(90);
    EXPECT_TRUE(heardByGate->has("enter:Walker")) << "the body's capsule enters a trigger";
    EXPECT_TRUE(heardByGate->has("enter:Sensor")) << "and so does a trigger below the body";
    // Two triggers report each other: the gate hears the sensor and the sensor hears the gate.
    EXPECT_TRUE(heardBySensor->has("enter:Gate"));
}

}  // namespace

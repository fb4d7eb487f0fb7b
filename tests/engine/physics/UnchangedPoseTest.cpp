// A body at rest ends each step where it was written after the previous one, and an object written
// again with its own values keeps its pose: neither is written nor re-filed again. The same scene
// played with and without that hears the same events and moves to the bit, and the bodies at rest
// keep their stamps.
#include "PhysicsFixture.h"

#include <cstring>

using namespace physics_test;
using engine::Quaternion;
using engine::Vector3;

namespace {

bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool sameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

constexpr int kSteps = 240;
constexpr int kHeldAt = 60;      // the crates dropped on the ground are held in place
constexpr int kTurnedAt = 150;   // a resting crate's turn is written the other way round
constexpr int kKnockedAt = 170;  // a ball is thrown at another resting crate
constexpr int kMovedAt = 200;    // code puts a third one somewhere else

struct Outcome {
    Yard::Heard heard;
    std::map<std::string, std::vector<Vector3>> positions;  // every listened object, step by step
    std::map<std::string, std::vector<Quaternion>> rotations;
    std::vector<std::vector<uint64_t>> crateStamps;  // the crates' world stamps, step by step
};

// The yard (walkers crossing a wall and a gate, one handed to the physics), with a sensor carried by a
// walker past the wall; the gate written every step with its own position; crates, each with a sensor
// of its own, dropped to rest on the ground and on each other, then turned, struck and moved.
Outcome play(bool skipsUnchangedPoses) {
    engine::Scene scene;
    auto& world = scene.system<engine::PhysicsWorld>();
    world.setSkipsUnchangedPoses(skipsUnchangedPoses);
    Yard yard(scene);
    engine::GameObject* gate = yard.listeners[1]->gameObject();
    engine::GameObject* carried = scene.createObject("Carried", yard.walkers[1]);
    carried->transform().setLocalPosition({0.5f, 1, 0});
    yard.listeners.push_back(carried->addComponent<Events>());
    auto* carriedSensor = carried->addComponent<engine::SphereCollider>();
    carriedSensor->radius = 0.3f;
    carriedSensor->isTrigger = true;

    std::vector<engine::GameObject*> crates;
    auto crate = [&](const std::string& name, const Vector3& at, float turn, bool floats) {
        engine::GameObject* o = yard.object(name, at);
        o->transform().setRotation(glm::angleAxis(turn, glm::normalize(Vector3(0.2f, 1, 0.1f))));
        auto* b = o->addComponent<engine::Rigidbody>();
        b->mass = 1;
        b->useGravity = !floats;
        o->addComponent<engine::BoxCollider>()->size = {0.6f, 0.4f, 0.6f};
        engine::GameObject* sensor = scene.createObject(name + "Sensor", o);
        sensor->transform().setLocalPosition({0, 0.3f, 0});
        yard.listeners.push_back(sensor->addComponent<Events>());
        auto* s = sensor->addComponent<engine::SphereCollider>();
        s->radius = 0.5f;
        s->isTrigger = true;
        crates.push_back(o);
        return o;
    };
    // Dropped and, once landed, held in place (as a landed gold box is).
    std::vector<engine::GameObject*> held = {crate("Lone", {-6, 0.25f, -5}, 0.4f, false), crate("Under", {-4, 0.21f, -5}, 0, false),
                                             crate("Moved", {2, 0.35f, -5}, 0.7f, false)};
    // Floating where they are put, a turn and a knock away from rest.
    crate("Over", {-4, 0.66f, -5}, 0.2f, true);
    engine::GameObject* turned = crate("Turned", {-2, 1, -5}, 1.1f, true);
    crate("Struck", {0, 0.4f, -5}, 0, true);
    engine::GameObject* moved = held.back();

    Outcome out;
    for (int i = 0; i < kSteps; ++i) {
        gate->transform().setPosition(gate->transform().position());
        if (i == kHeldAt)
            for (engine::GameObject* o : held) o->getComponent<engine::Rigidbody>()->constraints = engine::FreezeAll;
        if (i == kTurnedAt) turned->transform().setRotation(-turned->transform().rotation());
        if (i == kKnockedAt) {
            engine::GameObject* ball = yard.object("Ball", {0, 0.25f, -7});
            ball->addComponent<engine::Rigidbody>()->mass = 2;
            ball->addComponent<engine::SphereCollider>()->radius = 0.25f;
            ball->getComponent<engine::Rigidbody>()->setVelocity({0, 0, 9});
        }
        if (i == kMovedAt) moved->transform().setPosition({2, 0.35f, -6});
        yard.play(i);
        for (const Events* e : yard.listeners) {
            out.positions[e->gameObject()->name].push_back(e->gameObject()->transform().position());
            out.rotations[e->gameObject()->name].push_back(e->gameObject()->transform().rotation());
        }
        out.crateStamps.emplace_back();
        for (const engine::GameObject* c : crates) out.crateStamps.back().push_back(c->transform().worldStamp());
    }
    out.heard = yard.heard();
    return out;
}

// Steps in [from, to) over which no crate's world stamp moved.
int stepsWithStampsKept(const Outcome& o, int from, int to) {
    int kept = 0;
    for (int i = from + 1; i < to; ++i) kept += o.crateStamps[static_cast<size_t>(i)] == o.crateStamps[static_cast<size_t>(i - 1)] ? 1 : 0;
    return kept;
}

// The first step at which an object's pose differs between two plays, or -1.
int firstDifference(const Outcome& a, const Outcome& b, const std::string& name) {
    const auto& pa = a.positions.at(name);
    const auto& pb = b.positions.at(name);
    const auto& ra = a.rotations.at(name);
    const auto& rb = b.rotations.at(name);
    if (pa.size() != pb.size()) return 0;
    for (size_t i = 0; i < pa.size(); ++i)
        if (!sameBits(pa[i], pb[i]) || !sameBits(ra[i], rb[i])) return static_cast<int>(i);
    return -1;
}

TEST(UnchangedPoses, AreNotWrittenAgainAndNothingHeardOrMovedChanges) {
    const Outcome skipping = play(true);
    const Outcome writing = play(false);
    for (const auto& [name, log] : writing.heard) EXPECT_EQ(skipping.heard.at(name), log) << name;
    for (const auto& [name, path] : writing.positions) EXPECT_EQ(firstDifference(skipping, writing, name), -1) << name;

    // The crates are at rest before they are turned: their stamps then hold (they would not, were
    // they written every step).
    EXPECT_GT(stepsWithStampsKept(skipping, kHeldAt + 10, kTurnedAt), 70);
    EXPECT_EQ(stepsWithStampsKept(writing, kTurnedAt - 30, kTurnedAt), 0);

    // The scene did what it is for.
    const auto has = [&](const std::string& who, const std::string& what) { return Yard::heardThat(writing.heard, who, what); };
    EXPECT_TRUE(has("Gate", "enter:C") && has("Gate", "exit:C")) << "a walker crosses the gate written in place";
    EXPECT_TRUE(has("Carried", "enter:Wall") && has("Carried", "exit:Wall")) << "a carried sensor passes the wall";
    EXPECT_TRUE(has("UnderSensor", "enter:Over")) << "the sensor of a crate at rest meets the crate above";
    EXPECT_TRUE(has("Struck", "hit:Ball") && has("StruckSensor", "enter:Ball")) << "a ball strikes a crate at rest";
    const auto& struck = writing.positions.at("Struck");
    EXPECT_GT(glm::length(struck.back() - struck[kKnockedAt]), 0.05f) << "and moves it";
}

}  // namespace

// A collider's own Bullet object is built again exactly when its shape, scaled by its object's lossy
// scale, no longer equals the one built: a changed field or scale is picked up at the next step, whether
// or not the object moved, and a change that leaves the scaled shape equal builds nothing. A body's
// shapes are met at their new size once a field changes.
#include "PhysicsFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BulletScene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

using engine::Vector3;

namespace {

enum class Kind { Trigger, StaticSolid };

// A parent holding the object with the sphere.
struct Rig {
    explicit Rig(Kind kind) : bullet(engine::LayerMatrix::active()) {
        parent.transform().setLocalPosition({1, 2, 3});
        parent.transform().setLocalScale({1.5f, 1, 1});
        holder.setParent(&parent, false);
        holder.transform().setLocalPosition({0, 1, 0});
        sphere = holder.addComponent<engine::SphereCollider>();
        sphere->radius = 0.5f;
        sphere->isTrigger = kind == Kind::Trigger;
        slot = bullet.addCollider(*sphere);
    }
    ~Rig() { bullet.removeCollider(slot); }
    // The collider's Bullet object: a new one each time the shape is built.
    int builtId() const { return bullet.colliderSlot(slot)->object->getBroadphaseHandle()->m_uniqueId; }

    engine::GameObject parent{"Parent"};
    engine::GameObject holder{"Holder"};
    engine::SphereCollider* sphere = nullptr;
    engine::BulletScene bullet;
    int slot = -1;
};

struct Change {
    std::function<void(Rig&)> apply;
    bool rebuilt;
};

struct ShapeCase {
    std::string name;
    std::vector<Change> steps;  // one change before each step
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<ShapeCase> cases() {
    const auto none = [](Rig&) {};
    return {
        {"nothing changes", {{none, false}, {none, false}}},
        {"only the parent moves", {{[](Rig& r) { r.parent.transform().setLocalPosition({4, 0, 0}); }, false}}},
        {"the radius changes in place", {{[](Rig& r) { r.sphere->radius = 0.8f; }, true}, {none, false}}},
        {"the radius changes while the parent moves",
         {{[](Rig& r) {
               r.sphere->radius = 0.3f;
               r.parent.transform().setLocalPosition({0, 5, 0});
           },
           true}}},
        {"the centre changes", {{[](Rig& r) { r.sphere->center = {0, 0.2f, 0}; }, true}}},
        {"the parent's scale grows", {{[](Rig& r) { r.parent.transform().setLocalScale({2, 1, 1}); }, true}, {none, false}}},
        {"the largest axis of the scale stays the same",
         {{[](Rig& r) { r.parent.transform().setLocalScale({1, 1.5f, 1}); }, false},
          {[](Rig& r) { r.sphere->radius = 0.25f; }, true},
          {[](Rig& r) { r.holder.transform().setLocalScale({1, 1, 2}); }, true}}},
        {"the radius changes and changes back", {{[](Rig& r) { r.sphere->radius = 2; r.sphere->radius = 0.5f; }, false}}},
        {"the scale is written again with its own value",
         {{[](Rig& r) { r.holder.transform().setLocalScale(r.holder.transform().localScale()); }, false}}},
        {"a shape that never equals itself is built at every step",
         {{[](Rig& r) { r.holder.transform().setLocalScale({kNaN, 1, 1}); }, true}, {none, true}, {none, true}}},
        {"a radius that never equals itself is built at every step",
         {{[](Rig& r) { r.sphere->radius = kNaN; }, true}, {none, true}, {[](Rig& r) { r.sphere->radius = 1; }, true}, {none, false}}},
    };
}

TEST(ShapeRefresh, IsBuiltAgainExactlyWhenTheScaledShapeChanges) {
    for (const Kind kind : {Kind::Trigger, Kind::StaticSolid})
        for (const ShapeCase& c : cases()) {
            const std::string where = c.name + " (kind " + std::to_string(static_cast<int>(kind)) + ")";
            Rig rig(kind);
            rig.bullet.syncIn();
            for (size_t i = 0; i < c.steps.size(); ++i) {
                const int before = rig.builtId();
                c.steps[i].apply(rig);
                rig.bullet.syncIn();
                EXPECT_EQ(rig.builtId() != before, c.steps[i].rebuilt) << where << ", step " << i;
                const engine::ColliderShape expected = rig.sphere->shape().scaled(rig.holder.transform().lossyScale());
                const engine::ColliderShape& built = rig.bullet.colliderSlot(rig.slot)->shape;
                if (expected == expected) EXPECT_TRUE(built == expected) << where << ", step " << i;
            }
        }
}

class MemberShapeTest : public physics_test::PhysicsTest {};

// A ray along the ground towards a kinematic post's knob meets the knob's sphere at its size after each
// change: a field or the post's scale changed in place, the post moved, a scale written with its value.
TEST_F(MemberShapeTest, ABodysShapeIsMetAtItsSizeAfterEachChange) {
    engine::GameObject* post = object("Post", {0, 0, 0});
    auto* b = body(post, 1, false);
    b->isKinematic = true;
    engine::GameObject* knob = scene.createObject("Knob", post);
    knob->transform().setLocalPosition({0, 1, 0});
    engine::SphereCollider* s = sphere(knob, 0.3f);
    struct Step {
        const char* what;
        std::function<void()> change;
        float radius;  // in the world
    };
    const std::vector<Step> steps = {
        {"as made", [] {}, 0.3f},
        {"radius grown in place", [&] { s->radius = 0.6f; }, 0.6f},
        {"post scaled", [&] { post->transform().setLocalScale({2, 1, 1}); }, 1.2f},
        {"post moved along the ray", [&] { post->transform().setLocalPosition({1, 0, 0}); }, 1.2f},
        {"knob's scale written with its value", [&] { knob->transform().setLocalScale({1, 1, 1}); }, 1.2f},
        {"radius shrunk while the post moves back", [&] {
             s->radius = 0.1f;
             post->transform().setLocalPosition({0, 0, 0});
         }, 0.2f},
    };
    for (const Step& step : steps) {
        step.change();
        run(1);
        engine::RaycastHit hit;
        ASSERT_TRUE(world().raycast({10, 1, 0}, {-1, 0, 0}, 20, hit)) << step.what;
        const float knobX = post->transform().position().x;
        EXPECT_NEAR(hit.distance, 10 - knobX - step.radius, 1e-3f) << step.what;
    }
}

}  // namespace

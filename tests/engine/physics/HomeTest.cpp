// A collider belongs to the body of the nearest object up its parents whose first Rigidbody is in the
// world, and finds it again at the next step when bodies come and go or its parents change.
#include "PhysicsFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace physics_test;
using engine::GameObject;
using engine::Rigidbody;

namespace {

// Top > Mid > Leaf, the collider on Leaf; Other stands apart.
struct Tree {
    GameObject* top;
    GameObject* mid;
    GameObject* leaf;
    GameObject* other;
};

struct HomeCase {
    std::string name;
    std::vector<std::string> bodies;  // objects given a body before the first step
    std::function<void(engine::Scene&, Tree&)> change;
    std::string home;  // the object whose body the collider belongs to after the change, "" for none
};

Rigidbody* still(GameObject* o) {
    auto* b = o->addComponent<Rigidbody>();
    b->isKinematic = true;
    return b;
}

std::vector<HomeCase> cases() {
    const auto untouched = [](engine::Scene&, Tree& t) { still(t.other); };  // any new body looks again
    return {
        {"the nearest body up the parents", {"Top", "Mid"}, untouched, "Mid"},
        {"its own object's body", {"Top", "Leaf"}, untouched, "Leaf"},
        {"a body added between", {"Top"}, [](engine::Scene&, Tree& t) { still(t.mid); }, "Mid"},
        {"a body added to a static collider's parent", {}, [](engine::Scene&, Tree& t) { still(t.top); }, "Top"},
        {"its body gone, the next one up", {"Top", "Mid"},
         [](engine::Scene& s, Tree& t) { s.destroy(t.mid->getComponent<Rigidbody>()); }, "Top"},
        {"every body gone", {"Top"}, [](engine::Scene& s, Tree& t) { s.destroy(t.top->getComponent<Rigidbody>()); }, ""},
        {"its object moved under another body", {"Top", "Other"}, [](engine::Scene&, Tree& t) { t.leaf->setParent(t.other); }, "Other"},
        {"its parent moved under a body that comes with it", {"Top"},
         [](engine::Scene&, Tree& t) {
             still(t.other);
             t.mid->setParent(t.other);
         },
         "Other"},
        {"an object whose first body is switched off is no home", {"Top", "Mid"},
         [](engine::Scene&, Tree& t) {
             t.mid->getComponent<Rigidbody>()->setEnabled(false);
             still(t.mid);
         },
         "Top"},
        {"a body switched on again on that object", {"Top", "Mid"},
         [](engine::Scene&, Tree& t) {
             t.mid->getComponent<Rigidbody>()->setEnabled(false);
             t.mid->getComponent<Rigidbody>()->setEnabled(true);
         },
         "Mid"},
    };
}

class HomeTest : public PhysicsTest {};

TEST_F(HomeTest, IsTheNearestObjectUpTheParentsWhoseFirstBodyIsInTheWorld) {
    for (const bool trigger : {false, true})
        for (const HomeCase& c : cases()) {
            const std::string where = c.name + (trigger ? " (trigger)" : " (solid)");
            Tree t{object("Top", {0, 5, 0}), nullptr, nullptr, object("Other", {9, 5, 0})};
            t.mid = scene.createObject("Mid", t.top);
            t.leaf = scene.createObject("Leaf", t.mid);
            engine::SphereCollider* collider = sphere(t.leaf, 0.5f, trigger);
            for (GameObject* o : {t.top, t.mid, t.leaf, t.other})
                for (const std::string& name : c.bodies)
                    if (o->name == name) still(o);
            run(2);
            c.change(scene, t);
            run(2);
            GameObject* home = nullptr;
            for (GameObject* o : {t.top, t.mid, t.leaf, t.other})
                if (o->name == c.home) home = o;
            Rigidbody* expected = home ? home->getComponents<Rigidbody>().back() : nullptr;
            EXPECT_EQ(collider->attachedRigidbody(), expected) << where;
            for (GameObject* o : {t.top, t.other}) scene.destroy(o);
            run(1);
        }
}

}  // namespace

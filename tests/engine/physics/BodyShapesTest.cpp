// A body is built from the solid colliders homed on it, however they came and went: a ray met on each
// collider finds that collider and the body it belongs to after every change.
#include "PhysicsFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace physics_test;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

namespace {

class BodyShapesTest : public PhysicsTest {
protected:
    Rigidbody* still(GameObject* o) {
        Rigidbody* b = body(o, 1, false);
        b->isKinematic = true;
        return b;
    }
    GameObject* part(GameObject* parent, float x) {
        GameObject* o = scene.createObject("Part" + std::to_string(parts.size()), parent);
        o->transform().setLocalPosition({x, 1, 0});
        box(o, {0.5f, 0.5f, 0.5f});
        parts.push_back(o);
        return o;
    }
    // Every part still standing is met from above on its own box, as part of the body it sits below; a
    // part switched off is passed through to the ground.
    void expectEveryPartMet(const std::string& when) {
        for (GameObject* p : parts) {
            if (!p) continue;
            const auto* box = p->getComponent<engine::BoxCollider>();
            const Vector3 at = p->transform().position();
            engine::RaycastHit hit;
            ASSERT_TRUE(world().raycast(at + Vector3(0, 5, 0), {0, -1, 0}, 10, hit)) << when << ": " << p->name;
            EXPECT_EQ(hit.collider, box->enabled() ? box : &world().ground()) << when << ": " << p->name;
            if (box->enabled()) EXPECT_EQ(hit.rigidbody, p->getComponentInParent<Rigidbody>()) << when << ": " << p->name;
        }
    }
    std::vector<GameObject*> parts;
};

TEST_F(BodyShapesTest, EachColliderIsMetOnItsBodyAfterCollidersAndBodiesComeAndGo) {
    GameObject* cart = object("Cart", {0, 0, 0});
    still(cart);
    GameObject* truck = object("Truck", {0, 0, 20});
    still(truck);
    for (int i = 0; i < 5; ++i) part(cart, 2.0f * static_cast<float>(i));
    struct Change {
        std::string what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"as built", [] {}},
        {"a middle part switched off", [&] { parts[1]->getComponent<engine::BoxCollider>()->setEnabled(false); }},
        {"a part added in its place", [&] { part(cart, 10); }},
        {"the part switched on again", [&] { parts[1]->getComponent<engine::BoxCollider>()->setEnabled(true); }},
        {"a part moved onto the other body", [&] { parts[3]->setParent(truck); }},
        {"a cart part switched off and a truck part added in its place", [&] {
             parts[2]->getComponent<engine::BoxCollider>()->setEnabled(false);
             part(truck, 4);
         }},
        {"and the cart part switched on again", [&] { parts[2]->getComponent<engine::BoxCollider>()->setEnabled(true); }},
        {"a part destroyed", [&] {
             scene.destroy(parts[0]);
             parts[0] = nullptr;
         }},
        {"the cart's body gone", [&] { scene.destroy(cart->getComponent<Rigidbody>()); }},
        {"a part added to the bodiless cart", [&] { part(cart, 12); }},
        {"a body for the cart again", [&] { still(cart); }},
        {"the truck's part back on the cart", [&] { parts[3]->setParent(cart); }},
    };
    for (const Change& c : changes) {
        c.apply();
        run(2);
        expectEveryPartMet(c.what);
    }
}

}  // namespace

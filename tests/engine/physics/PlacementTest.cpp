// A collider's own Bullet object is placed where its transform says, to the bit: the pose, the stamp and
// the scale are gathered in one walk up the parents, shallow or deeper than that walk keeps at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BulletScene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Compares the raw bytes of the nine basis numbers and three origin numbers, so even 0 against -0
// counts as a difference. It goes element by element because Bullet's vectors carry a fourth
// component that is no part of the pose and may hold anything.
bool sameBits(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::memcmp(&a.getBasis()[r][c], &b.getBasis()[r][c], sizeof(btScalar)) != 0) return false;
    for (int i = 0; i < 3; ++i)
        if (std::memcmp(&a.getOrigin()[i], &b.getOrigin()[i], sizeof(btScalar)) != 0) return false;
    return true;
}

// Where the object's transform says, the shape's centre scaled with the object.
btTransform expectedPose(const engine::GameObject& o, const Vector3& center) {
    const engine::Transform& t = o.transform();
    // Scaled axis by axis, before the rotation is applied, so a centre of (0.1, 0, 0) under a
    // scale of (1.2, 0.9, 1.1) becomes (0.12, 0, 0).
    const Vector3 c = center * t.lossyScale();
    // The offset stands on the right of the product, so the object's rotation turns it.
    // btQuaternion takes x, y, z, w, whereas the engine's quaternion is constructed with w first.
    return btTransform(btQuaternion(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w),
                       btVector3(t.position().x, t.position().y, t.position().z)) *
           btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
}

TEST(Placement, ATriggerBelowAnyNumberOfTurnedScaledParentsIsPlacedToTheBit) {
    // The depth counts the parents above the leaf, so the chain holds depth + 1 objects: 0 is a
    // lone object that is both root and leaf, 45 makes 46 links.
    for (const int depth : {0, 1, 6, 31, 32, 45}) {
        std::vector<std::unique_ptr<engine::GameObject>> chain;
        for (int i = 0; i <= depth; ++i) {
            chain.push_back(std::make_unique<engine::GameObject>("Link" + std::to_string(i)));
            engine::Transform& t = chain.back()->transform();
            // Each link gets its own offset, turn and uneven scale, so a link left out or applied
            // in the wrong order changes the result. The first has f = 1 and a scale of (1.01,
            // 0.99, 1.003).
            const float f = static_cast<float>(i + 1);
            t.setLocalPosition({0.37f * f, -0.11f * f, 0.23f});
            t.setLocalRotation(glm::angleAxis(0.3f + 0.07f * f, glm::normalize(Vector3(0.2f, 1, 0.1f * f))));
            t.setLocalScale(Vector3(1.0f + 0.01f * f, 0.99f, 1.0f + 0.003f * f));
            if (i > 0) chain.back()->setParent(chain[static_cast<size_t>(i - 1)].get(), false);
        }
        engine::GameObject& leaf = *chain.back();
        auto* trigger = leaf.addComponent<engine::SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.5f;
        trigger->center = {0.1f, 0.2f, -0.3f};

        // Declared after the chain, so the Bullet scene is destroyed before the objects whose
        // collider it refers to.
        engine::BulletScene bullet(engine::LayerMatrix::active());
        const int slot = bullet.addCollider(*trigger);
        for (int move = 0; move < 2; ++move) {
            // The second time round only the root moves: the placement follows its stamp.
            if (move == 1) chain.front()->transform().setLocalPosition({5, 0, 1});
            // The placement is read only after this call, which brings the changed transforms into
            // Bullet.
            bullet.syncIn();
            const engine::Transform& t = leaf.transform();
            const Vector3 center = Vector3(0.1f, 0.2f, -0.3f) * t.lossyScale();
            const btTransform expected =
                btTransform(btQuaternion(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w),
                            btVector3(t.position().x, t.position().y, t.position().z)) *
                btTransform(btQuaternion::getIdentity(), btVector3(center.x, center.y, center.z));
            const auto* placed = bullet.colliderSlot(slot);
            // An assertion rather than an expectation, because the lines below dereference both
            // pointers.
            ASSERT_TRUE(placed && placed->object) << "depth " << depth;
            EXPECT_TRUE(sameBits(placed->object->getWorldTransform(), expected)) << "depth " << depth << " move " << move;
            // The stamp kept with the placement has to equal the leaf's current world stamp, also
            // when only an ancestor was written.
            EXPECT_EQ(placed->placedStamp, t.worldStamp()) << "depth " << depth;
            // A sphere stays a sphere under uneven scale by taking the largest axis: a lossy scale
            // of (1.01, 0.99, 1.003) turns a radius of 0.5 into 0.505.
            const float radius = 0.5f * std::max({t.lossyScale().x, t.lossyScale().y, t.lossyScale().z});
            EXPECT_EQ(placed->shape.radius, radius) << "depth " << depth;
        }
        bullet.removeCollider(slot);
    }
}

// One child's pose relative to the shared parent, and the centre of its sphere in the child's own
// space.
struct Sibling {
    Vector3 position;
    Quaternion rotation;
    Vector3 center;
};

struct SiblingCase {
    std::string name;
    std::vector<Sibling> siblings;  // registered (and so placed) in this order
};

// Children of one turned, scaled parent placed one after the other, alike or differing in one thing.
TEST(Placement, SiblingsPlacedOneAfterTheOtherAreEachPlacedToTheBit) {
    const Quaternion turn = glm::angleAxis(0.7f, glm::normalize(Vector3(0.1f, 1, 0.3f)));
    // The identity rotation, with w given first.
    const Quaternion none(1, 0, 0, 0);
    const Vector3 at(0, 1, 0);
    // Position, turn and centre each differ alone in one case, so a result wrongly carried over
    // from the sibling before shows which input was overlooked. The last case returns to the first
    // pose after a different one.
    const std::vector<SiblingCase> cases = {
        {"alike", {{at, none, {}}, {at, none, {}}, {at, none, {}}}},
        {"alike and turned", {{at, turn, {0.1f, 0, 0}}, {at, turn, {0.1f, 0, 0}}}},
        {"turned differently", {{at, none, {}}, {at, turn, {}}}},
        {"centred differently", {{at, none, {}}, {at, none, {0, 0.25f, 0}}}},
        {"placed differently", {{at, none, {}}, {{0, 1, 0.5f}, none, {}}}},
        {"one apart between two alike", {{at, none, {}}, {{0.3f, 1, 0}, none, {}}, {at, none, {}}}},
    };
    for (const SiblingCase& c : cases) {
        engine::GameObject root("Root");
        engine::GameObject parent("Parent");
        parent.setParent(&root, false);
        // The parent's turn and uneven scale make a child's world pose differ from its local one
        // in position, rotation and scaled centre.
        parent.transform().setLocalRotation(glm::angleAxis(0.4f, glm::normalize(Vector3(0.3f, 1, 0))));
        parent.transform().setLocalScale({1.2f, 0.9f, 1.1f});
        std::vector<std::unique_ptr<engine::GameObject>> children;
        std::vector<engine::SphereCollider*> spheres;
        // Declared after the children, so it goes away before them and their spheres.
        engine::BulletScene bullet(engine::LayerMatrix::active());
        std::vector<int> slots;
        for (size_t i = 0; i < c.siblings.size(); ++i) {
            children.push_back(std::make_unique<engine::GameObject>("Child" + std::to_string(i)));
            children.back()->setParent(&parent, false);
            children.back()->transform().setLocalPosition(c.siblings[i].position);
            children.back()->transform().setLocalRotation(c.siblings[i].rotation);
            auto* sphere = children.back()->addComponent<engine::SphereCollider>();
            sphere->isTrigger = true;
            sphere->radius = 0.4f;
            sphere->center = c.siblings[i].center;
            // Slots are pushed in the order of the children, so slots[i], children[i] and
            // c.siblings[i] describe the same sibling in the checks below.
            slots.push_back(bullet.addCollider(*sphere));
        }
        // Step 0 checks the first placement. The moves add up: at step 2 the parent still has the
        // position written at step 1, so turning the root about the y axis also swings the parent
        // round it. The children themselves are not written again.
        for (int step = 0; step < 3; ++step) {
            // Then the parents move: the parent itself, then the root only.
            if (step == 1) parent.transform().setLocalPosition({2, 0, -1});
            if (step == 2) root.transform().setLocalRotation(glm::angleAxis(1.1f, Vector3(0, 1, 0)));
            bullet.syncIn();
            for (size_t i = 0; i < slots.size(); ++i)
                EXPECT_TRUE(sameBits(bullet.colliderSlot(slots[i])->object->getWorldTransform(),
                                     expectedPose(*children[i], c.siblings[i].center)))
                    << c.name << ", sibling " << i << ", step " << step;
        }
        for (int slot : slots) bullet.removeCollider(slot);
    }
}

}  // namespace

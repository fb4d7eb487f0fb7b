/*
 * Checks that the world scale and world stamp an object reports stay equal to values recomputed
 * from scratch along its parent chain. The fixture builds a three-level chain and a separate
 * object, and the tests then change scales, positions, rotations and parents, copy a subtree and
 * destroy one. World values are read after each change in the step table, so a value kept from an
 * earlier read would show up as stale at the next step. The steps build on each other and share
 * the fixture's scene, so their order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// The world scale and stamp worked out from the local values up the parent chain, the long way.
Vector3 chainScale(const GameObject* o) {
    std::vector<const GameObject*> chain;
    // Collected from the object up to its root, then walked backwards below, because the product
    // is taken from the top down and float products can depend on the order of multiplication.
    for (const GameObject* p = o; p; p = p->parent()) chain.push_back(p);
    Vector3 s(1.0f);
    bool first = true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        s = first ? (*it)->transform().localScale() : s * (*it)->transform().localScale();
        first = false;
    }
    return s;
}

// A world stamp is the largest local stamp among the object and its ancestors, so a change
// anywhere above an object shows in it.
uint64_t chainStamp(const GameObject* o) {
    uint64_t s = o->transform().localStamp();
    for (const GameObject* p = o->parent(); p; p = p->parent()) s = std::max(s, p->transform().localStamp());
    return s;
}

class WorldValues : public ::testing::Test {
protected:
    void SetUp() override {
        // Parents are created before their children. The scales differ per axis, so a skipped
        // level or a swapped axis shows: the leaf starts at (2*3*0.25, 2*1*4, 2*0.5*1) = (1.5, 8,
        // 1).
        root = scene.createObject("root");
        mid = scene.createObject("mid", root);
        leaf = scene.createObject("leaf", mid);
        other = scene.createObject("other");
        root->transform().setLocalScale({2, 2, 2});
        mid->transform().setLocalScale({3, 1, 0.5f});
        leaf->transform().setLocalScale({0.25f, 4, 1});
        other->transform().setLocalScale({5, 5, 5});
    }
    // Reads every object's world values (so that they are kept), then checks them against the chain.
    void expectAllMatchTheChain(const std::string& step) {
        for (GameObject* o : {root, mid, leaf, other}) {
            // A test sets a pointer to null once its object is destroyed, and the check passes
            // over it.
            if (!o) continue;
            const Vector3 s = o->transform().lossyScale();
            EXPECT_EQ(s, chainScale(o)) << step << ": world scale of " << o->name;
            EXPECT_EQ(o->transform().worldStamp(), chainStamp(o)) << step << ": world stamp of " << o->name;
        }
    }
    Scene scene;
    GameObject* root = nullptr;
    GameObject* mid = nullptr;
    GameObject* leaf = nullptr;
    GameObject* other = nullptr;
};

TEST_F(WorldValues, WorldScaleAndStampFollowEveryChangeOfTheParentChain) {
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the root is scaled", [&] { root->transform().setLocalScale({1, 7, 1}); }},
        {"the middle moves", [&] { mid->transform().setLocalPosition({1, 2, 3}); }},
        {"the middle turns", [&] { mid->transform().setLocalEulerAngles({0, 90, 0}); }},
        {"the leaf is scaled", [&] { leaf->transform().setLocalScale({9, 9, 9}); }},
        {"the leaf moves to another parent keeping its world placement", [&] { leaf->setParent(other, true); }},
        {"the old parent is scaled after the move", [&] { mid->transform().setLocalScale({0.1f, 0.1f, 0.1f}); }},
        {"the new parent is scaled", [&] { other->transform().setLocalScale({2, 3, 4}); }},
        {"the leaf moves back keeping its local values", [&] { leaf->setParent(mid, false); }},
        {"the middle leaves the root", [&] { mid->setParent(nullptr, false); }},
        {"the root is scaled after the middle left", [&] { root->transform().setLocalScale({8, 8, 8}); }},
        {"the middle goes under the leaf's old parent", [&] { mid->setParent(other, false); }},
        {"the top is scaled", [&] { other->transform().setLocalScale({0.5f, 6, 1}); }},
    };
    for (const Step& s : steps) {
        s.change();
        expectAllMatchTheChain(s.name);
    }
}

TEST_F(WorldValues, CopiesAndNewChildrenStartFromTheirParentsCurrentValues) {
    // Reading here first means that the child and the copy are made from objects whose world
    // values have already been asked for.
    expectAllMatchTheChain("before");
    GameObject* child = scene.createObject("child", leaf);
    EXPECT_EQ(child->transform().lossyScale(), chainScale(child));
    GameObject* copy = scene.instantiate(*mid, other, false);
    ASSERT_EQ(copy->childCount(), 1);
    // The copy's child is checked rather than the copy itself, since its values depend on two
    // levels that are both new to it.
    GameObject* copiedLeaf = copy->child(0);
    EXPECT_EQ(copiedLeaf->transform().lossyScale(), chainScale(copiedLeaf)) << "a copy under another parent";
    EXPECT_EQ(copiedLeaf->transform().worldStamp(), chainStamp(copiedLeaf));
    other->transform().setLocalScale({1, 1, 3});
    EXPECT_EQ(copiedLeaf->transform().lossyScale(), chainScale(copiedLeaf)) << "the copy follows its new parent";

    // A child whose parent is destroyed at the end of the frame goes with it; its sibling tree stays right.
    scene.destroy(mid);
    scene.frame(1.0 / 60.0);
    // Both pointers would dangle after the frame, so they are cleared before the next check. The
    // copy hangs under the other object and outlives the subtree it was made from.
    mid = leaf = nullptr;
    root->transform().setLocalScale({4, 4, 4});
    expectAllMatchTheChain("after the destruction");
    EXPECT_EQ(copiedLeaf->transform().lossyScale(), chainScale(copiedLeaf));
}

}  // namespace

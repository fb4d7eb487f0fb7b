#pragma once
// Trigger enter/exit and collision enter for a BulletScene (engine-internal).
//
// After each step every trigger's overlapping pairs are confirmed with an exact contact test and the
// set of (collider, collider) overlaps is compared with the previous step's: new pairs enter, missing
// pairs exit. A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps at
// once, so no overlap outlives either side and a later overlap is a fresh enter. Solid contacts are
// read from the step's contact manifolds; a pair touching now and not in the previous step enters.
//
// Callbacks go to the enabled components of each collider's object, and also to the body's object
// when the collider sits below its body. Destruction is deferred to the end of the frame, so every
// event found in a step is delivered, also to an object destroyed by an earlier callback of that step
// (a one-hit attack volume overlapping two victims reaches both); from the next step on, an object
// being destroyed takes part in nothing new.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class BulletScene;
class Collider;
class Component;
class GameObject;

class ContactReporter {
public:
    explicit ContactReporter(BulletScene& scene) : scene_(scene) {}

    // Finds this step's overlaps and contacts and delivers the changes.
    void report();
    // Ends every overlap of a collider about to leave the world (delivers the exits now).
    void colliderRemoved(int slot);
    size_t overlapCount() const { return overlaps_.size(); }

private:
    struct Contact {
        uint64_t key;
        Vector3 point;
        Vector3 normalOnSecond;  // from the second collider of the key towards the first
        uint32_t generationA = 0, generationB = 0;
    };
    struct Pending {
        uint64_t key;
        uint32_t generationA, generationB;
    };

    void collectOverlaps();
    void collectContacts();
    void deliverOverlapChanges();
    void deliverContacts();
    bool valid(int slot, uint32_t generation) const;
    uint32_t generationOf(int slot) const;
    bool gone(int slot) const;
    void notifyTrigger(bool enter, int self, int other, bool skipDestroying);
    void notifyCollision(int self, int other, const Vector3& point, const Vector3& normalTowardsSelf);
    template <class Fn> void deliver(int self, bool skipDestroying, Fn&& fn);
    template <class Fn> static void callComponents(GameObject& o, Fn& fn);

    BulletScene& scene_;
    std::vector<uint64_t> overlaps_;  // sorted: overlaps whose enter was delivered
    std::vector<uint64_t> current_;
    std::vector<uint64_t> scratch_;
    std::vector<Pending> exits_, enters_;
    std::vector<uint64_t> touching_;  // sorted: solid pairs touching in the previous step
    std::vector<Contact> contacts_;
    std::vector<Contact> newContacts_;
};

}  // namespace engine

#pragma once
// Trigger enter/exit and collision enter for a BulletScene (engine-internal).
//
// After each step every trigger's overlapping pairs are confirmed with an exact contact test (closed
// forms where they decide, Bullet's contact test where they do not: ShapeContact.h) and the
// set of (collider, collider) overlaps is compared with the previous step's: new pairs enter, missing
// pairs exit. A collider that leaves the world (disabled, deactivated, destroyed) ends its overlaps at
// once, so no overlap outlives either side and a later overlap is a fresh enter. Solid contacts are
// read from the step's contact manifolds; a pair touching now and not in the previous step enters.
//
// Callbacks go to the enabled components of each collider's object, and also to the body's object
// when the collider sits below its body.
//
// Same-step events: the enters and collisions found in one step are all delivered, to both sides,
// whatever the earlier callbacks of that step did to the colliders involved. A collider switched off
// by a callback (a knocked-down victim's body) still receives, and still causes, the other enters
// and collisions found in that step (two stagger volumes reaching one victim both hit it); an object
// asked to be destroyed still receives its events (a one-hit attack volume overlapping two victims
// reaches both). Only an object deactivated meanwhile receives no more of them (a collected, pooled
// pickup is not collected twice). The exits that a collider leaving the world causes during that
// delivery come after the step's enters, so each side sees enter before exit; a pair whose collider
// has already left when its enter is delivered gets its exit right after. From the next step on,
// a collider out of the world or an object being destroyed takes part in nothing new.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class BulletScene;
class Collider;
class Component;
class Rigidbody;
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
    // One side of a pair as it stood when the step found the pair. Both stay valid until the end
    // of the frame (destruction is deferred), so a side whose collider leaves the world meanwhile
    // can still be told.
    struct Side {
        Collider* collider = nullptr;
        Rigidbody* body = nullptr;
    };
    struct Contact {
        uint64_t key;
        Vector3 point;
        Vector3 normalOnSecond;  // from the second collider of the key towards the first
        Side a, b;
    };
    struct Pending {
        uint64_t key;
        uint32_t generationA, generationB;
        Side a, b;
    };
    struct DeferredExit {
        Side self;
        Collider* other;
    };

    void collectOverlaps();
    void collectContacts();
    void deliverOverlapChanges();
    void deliverContacts();
    bool valid(int slot, uint32_t generation) const;
    uint32_t generationOf(int slot) const;
    bool gone(int slot) const;
    Side sideOf(int slot) const;
    Pending pendingOf(uint64_t key) const;
    void deliverDeferredExits();
    enum class Delivery {
        StepEnter,    // an enter or collision found in the step: skips objects deactivated meanwhile
        StepExit,     // an exit found in the step
        RemovalExit,  // an exit of a collider leaving the world: skips objects being destroyed
    };
    void notifyTrigger(bool enter, const Side& self, Collider* other, Delivery how);
    void notifyCollision(const Side& self, const Side& other, const Vector3& point, const Vector3& normalTowardsSelf);
    template <class Fn> void deliver(const Side& self, Delivery how, Fn&& fn);
    template <class Fn> static void callComponents(GameObject& o, Fn& fn);

    BulletScene& scene_;
    std::vector<uint64_t> overlaps_;  // sorted: overlaps whose enter was delivered
    std::vector<uint64_t> current_;
    std::vector<uint64_t> scratch_;
    std::vector<int> touched_;  // child shapes a trigger touches, per pair
    std::vector<Pending> exits_, enters_;
    std::vector<uint64_t> touching_;  // sorted: solid pairs touching in the previous step
    std::vector<Contact> contacts_;
    std::vector<Contact> newContacts_;
    std::vector<DeferredExit> deferredExits_;
    bool delivering_ = false;  // the step's enters and collisions are being delivered
};

}  // namespace engine

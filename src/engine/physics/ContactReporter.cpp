/*
 * Turns the result of one physics step into trigger enters and exits and collision enters on
 * components. report() first collects everything without running a callback: trigger pairs pass a
 * closed-form test or Bullet's own, and both overlaps and solid contacts are reduced to sorted
 * pair keys that are compared with the lists kept from before. Only then does it deliver, exits
 * before enters and enters before collisions. Callbacks may remove colliders, which comes back in
 * through colliderRemoved(); the delivering_ flag decides there whether the resulting exits run at
 * once or wait in deferredExits_.
 */
#include "engine/physics/ContactReporter.h"

#include <algorithm>

#include "engine/physics/BulletScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeContact.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Contacts within this distance count as touching (the solver keeps resting bodies about here).
constexpr float kContactSlop = 0.01f;

// The smaller slot goes into the high 32 bits, so pairKey(7, 3) and pairKey(3, 7) give the same
// key, from which firstOf() reads 3 and secondOf() reads 7. Callers filter out negative slots
// first.
uint64_t pairKey(int a, int b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return (lo << 32) | hi;
}
int firstOf(uint64_t key) { return static_cast<int>(key >> 32); }
int secondOf(uint64_t key) { return static_cast<int>(key & 0xffffffffu); }

// The three sorted helpers search by halving, so they give wrong answers on a vector that is not
// in ascending order.
bool sortedContains(const std::vector<uint64_t>& v, uint64_t key) { return std::binary_search(v.begin(), v.end(), key); }
void sortedInsert(std::vector<uint64_t>& v, uint64_t key) {
    auto it = std::lower_bound(v.begin(), v.end(), key);
    if (it == v.end() || *it != key) v.insert(it, key);
}
// False means the key was not there, which tells deliverOverlapChanges() that colliderRemoved()
// has already ended the pair.
bool sortedErase(std::vector<uint64_t>& v, uint64_t key) {
    auto it = std::lower_bound(v.begin(), v.end(), key);
    if (it == v.end() || *it != key) return false;
    v.erase(it);
    return true;
}

Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Records the colliders of one object found by the broad phase (a body may hold several) that a
// trigger really touches.
struct OverlapRecorder {
    void add(int other) const {
        // Negative slots are dropped before related() looks them up. Several contact points can
        // push the same pair again; collectOverlaps() removes the duplicates.
        if (other >= 0 && other != triggerSlot && related(other)) pairs.push_back(pairKey(triggerSlot, other));
    }
    // Colliders of one body or one object never report each other.
    bool related(int other) const {
        const auto* a = scene.colliderSlot(triggerSlot);
        const auto* b = scene.colliderSlot(other);
        // A negative home never counts as shared, so two colliders that both have one still go on
        // to the object comparison.
        if (a->home >= 0 && a->home == b->home) return false;
        return a->collider->gameObject() != b->collider->gameObject();
    }
    const BulletScene& scene;
    int triggerSlot;
    std::vector<uint64_t>& pairs;
};

// Bullet's exact contact test, for the pairs the closed forms leave open.
struct OverlapProbe : btCollisionWorld::ContactResultCallback {
    OverlapProbe(const btCollisionObject* t, const OverlapRecorder& r) : trigger(t), recorder(r) {
        // All bits are set so that the callback's filter adds no rule of its own; the layer matrix
        // has already admitted the pair.
        m_collisionFilterGroup = -1;
        m_collisionFilterMask = -1;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are still apart, with a positive distance. A distance of
        // exactly 0 counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The trigger may arrive as either of the two objects, so the collider is looked up from
        // the opposite side, with that side's index.
        const bool firstIsTrigger = w0->getCollisionObject() == trigger;
        recorder.add(firstIsTrigger ? recorder.scene.colliderAt(w1->getCollisionObject(), index1)
                                    : recorder.scene.colliderAt(w0->getCollisionObject(), index0));
        return 0;
    }
    const btCollisionObject* trigger;
    const OverlapRecorder& recorder;
};

// The trigger against each shape of the other object in closed form; false when one of them is
// unsure (nothing is recorded then, and Bullet's test decides the whole pair).
bool closedFormOverlap(const btCollisionObject& trigger, const btCollisionObject& other, const OverlapRecorder& recorder,
                       std::vector<int>& touched) {
    const btCollisionShape& shape = *trigger.getCollisionShape();
    const btCollisionShape& otherShape = *other.getCollisionShape();
    touched.clear();
    if (otherShape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(otherShape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            const btTransform child = other.getWorldTransform() * compound.getChildTransform(i);
            const ShapeContact c = shapeContact(shape, trigger.getWorldTransform(), *compound.getChildShape(i), child);
            // Giving up here is harmless because nothing has been recorded yet: if child 0 touches
            // and child 1 is unsure, child 0 is only in touched, and Bullet's test then decides
            // both.
            if (c == ShapeContact::Unsure) return false;
            if (c == ShapeContact::Touching) touched.push_back(i);
        }
    } else {
        const ShapeContact c = shapeContact(shape, trigger.getWorldTransform(), otherShape, other.getWorldTransform());
        if (c == ShapeContact::Unsure) return false;
        // A shape that is not a compound has no child index, so -1 is passed on to colliderAt().
        if (c == ShapeContact::Touching) touched.push_back(-1);
    }
    for (int index : touched) recorder.add(recorder.scene.colliderAt(&other, index));
    // True means decided, not touching: a pair found to be apart also returns true and skips
    // Bullet's test.
    return true;
}

// A body answers with one layer for all its shapes. An empty slot gives -1, which
// LayerMatrix::collides() rejects, so such an object is never tested.
int layerOfObject(const BulletScene& scene, const btCollisionObject* o) {
    if (static_cast<BulletScene::ObjectKind>(o->getUserIndex2()) == BulletScene::ObjectKind::Body) {
        const auto* b = scene.bodySlot(o->getUserIndex());
        return b ? b->layer : -1;
    }
    const auto* c = scene.colliderSlot(o->getUserIndex());
    return c ? c->layer : -1;
}

}  // namespace

// The slot must still hold a collider, as neither pointer is checked here. Use valid() first where
// a callback may have run in between.
bool ContactReporter::gone(int slot) const {
    const GameObject* o = scene_.colliderSlot(slot)->collider->gameObject();
    return !o || o->destroying();
}

uint32_t ContactReporter::generationOf(int slot) const { return scene_.colliderSlot(slot)->generation; }

// The slot number alone is not enough, since a slot can hold another collider later; the
// generation must also match the one noted when the pair was found.
bool ContactReporter::valid(int slot, uint32_t generation) const {
    const auto* s = scene_.colliderSlot(slot);
    return s && s->collider && s->generation == generation;
}

ContactReporter::Side ContactReporter::sideOf(int slot) const {
    return {scene_.colliderSlot(slot)->collider, scene_.bodyOfCollider(slot)};
}

// Copies sides and generations before any callback runs, so that delivery does not have to read
// slots that callbacks may have emptied.
ContactReporter::Pending ContactReporter::pendingOf(uint64_t key) const {
    const int a = firstOf(key), b = secondOf(key);
    return {key, generationOf(a), generationOf(b), sideOf(a), sideOf(b)};
}

void ContactReporter::report() {
    collectOverlaps();
    collectContacts();
    deliverOverlapChanges();
    deliverContacts();
    // Must be cleared before the deferred exits run: a removal caused by one of them then takes
    // the immediate path in colliderRemoved() instead of adding to the list being walked.
    delivering_ = false;
    deliverDeferredExits();
}

void ContactReporter::collectOverlaps() {
    current_.clear();
    btDiscreteDynamicsWorld& world = scene_.world();
    for (int slot = 0; slot < scene_.colliderSlotCount(); ++slot) {
        const auto* s = scene_.colliderSlot(slot);
        if (!s->collider || !s->trigger || !s->object || !s->inWorld) continue;
        auto* ghost = static_cast<btPairCachingGhostObject*>(s->object.get());
        btAlignedObjectArray<btCollisionObject*>& others = ghost->getOverlappingPairs();
        for (int i = 0; i < others.size(); ++i) {
            btCollisionObject* other = others[i];
            if (static_cast<BulletScene::ObjectKind>(other->getUserIndex2()) == BulletScene::ObjectKind::Collider) {
                const auto* os = scene_.colliderSlot(other->getUserIndex());
                // Two triggers list each other: test the pair once.
                if (os && os->trigger && other->getUserIndex() < slot) continue;
            }
            // The matrix is asked before the shape tests, which cost more, and an overlap whose
            // layers no longer reach each other drops out of current_ and so exits.
            if (!scene_.matrix().collides(s->layer, layerOfObject(scene_, other))) continue;
            const OverlapRecorder recorder{scene_, slot, current_};
            if (closedFormOverlap(*ghost, *other, recorder, touched_)) continue;
            OverlapProbe probe(ghost, recorder);
            world.contactPairTest(ghost, other, probe);
        }
    }
    // Objects asked to be destroyed before this step take no new overlaps, and keep their old ones
    // until they leave the world at the end of the frame.
    for (uint64_t k : overlaps_)
        if (gone(firstOf(k)) || gone(secondOf(k))) current_.push_back(k);
    // Sorting serves three later steps: unique() only removes neighbours, and both
    // set_difference() calls need ordered input.
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    // Together with the copy above, this freezes the pairs of an object being destroyed. If it
    // already overlapped A and now also reaches B, the pair with A is in both lists and causes no
    // event, while the pair with B is dropped.
    current_.erase(std::remove_if(current_.begin(), current_.end(),
                                  [this](uint64_t k) {
                                      return (gone(firstOf(k)) || gone(secondOf(k))) && !sortedContains(overlaps_, k);
                                  }),
                   current_.end());

    exits_.clear();
    enters_.clear();
    scratch_.clear();
    // With overlaps_ holding {A, B} and current_ holding {B, C}, this first difference yields A as
    // an exit and the second one yields C as an enter. overlaps_ itself changes only during
    // delivery.
    std::set_difference(overlaps_.begin(), overlaps_.end(), current_.begin(), current_.end(), std::back_inserter(scratch_));
    for (uint64_t k : scratch_) exits_.push_back(pendingOf(k));
    scratch_.clear();
    std::set_difference(current_.begin(), current_.end(), overlaps_.begin(), overlaps_.end(), std::back_inserter(scratch_));
    for (uint64_t k : scratch_) enters_.push_back(pendingOf(k));
}

void ContactReporter::collectContacts() {
    contacts_.clear();
    btDispatcher& dispatcher = *scene_.world().getDispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // A contact needs at least one dynamic object to be reported; static and kinematic objects
        // touching each other are passed over.
        if (!scene_.isDynamic(a) && !scene_.isDynamic(b)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kContactSlop) continue;
            // The point's index picks the collider within a body that carries several, so one
            // manifold can yield several collider pairs.
            const int sa = scene_.colliderAt(a, p.m_index0);
            const int sb = scene_.colliderAt(b, p.m_index1);
            if (sa < 0 || sb < 0 || sa == sb || gone(sa) || gone(sb)) continue;
            // Bullet's normal points from b towards a; the key orders the pair by slot.
            const Vector3 normalTowardsA = toVec(p.m_normalWorldOnB);
            // normalOnSecond must point towards the lower slot. With sa = 3 and sb = 7 that is a,
            // and the normal is kept; with sa = 7 and sb = 3 it is b, and the normal is flipped.
            contacts_.push_back({pairKey(sa, sb), toVec(p.getPositionWorldOnB()), sa < sb ? normalTowardsA : -normalTowardsA,
                                 {}, {}});
        }
    }
    // A stable sort keeps points of one pair in manifold order, so unique() below leaves the first
    // one found as the point and normal that are reported.
    std::stable_sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
    contacts_.erase(std::unique(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                    contacts_.end());
    newContacts_.clear();
    for (const Contact& c : contacts_) {
        // touching_ still holds the previous step's pairs here, so it may be refilled only after
        // this loop.
        if (sortedContains(touching_, c.key)) continue;
        newContacts_.push_back(c);
        newContacts_.back().a = sideOf(firstOf(c.key));
        newContacts_.back().b = sideOf(secondOf(c.key));
    }
    touching_.clear();
    // contacts_ is sorted and free of duplicates by now, so touching_ is in the order that
    // sortedContains() needs.
    for (const Contact& c : contacts_) touching_.push_back(c.key);
}

void ContactReporter::deliverOverlapChanges() {
    for (const Pending& e : exits_) {
        // A side that left the world meanwhile has already delivered this exit.
        if (!sortedErase(overlaps_, e.key)) continue;
        if (!valid(firstOf(e.key), e.generationA) || !valid(secondOf(e.key), e.generationB)) continue;
        notifyTrigger(false, e.a, e.b.collider, Delivery::StepExit);
        notifyTrigger(false, e.b, e.a.collider, Delivery::StepExit);
    }
    // Set only after the exits, so a collider removed by an exit callback delivers its own exits
    // at once. From here on they are deferred.
    delivering_ = true;
    for (const Pending& e : enters_) {
        const bool inWorld = valid(firstOf(e.key), e.generationA) && valid(secondOf(e.key), e.generationB);
        if (inWorld) {
            if (sortedContains(overlaps_, e.key)) continue;
            // Inserted before the callbacks, so that if one of them removes a collider,
            // colliderRemoved() finds the pair and queues its exits.
            sortedInsert(overlaps_, e.key);
        }
        // Both sides hear of the enter even if the first one's callback switched a collider off.
        notifyTrigger(true, e.a, e.b.collider, Delivery::StepEnter);
        notifyTrigger(true, e.b, e.a.collider, Delivery::StepEnter);
        // This pair never entered overlaps_, so colliderRemoved() could not have queued its exits;
        // they are queued here to balance the enters just delivered.
        if (!inWorld) {
            deferredExits_.push_back({e.a, e.b.collider});
            deferredExits_.push_back({e.b, e.a.collider});
        }
    }
}

void ContactReporter::deliverContacts() {
    for (const Contact& c : newContacts_) {
        // Each side receives the normal pointing towards itself, hence the opposite sign in the
        // second call.
        notifyCollision(c.a, c.b, c.point, c.normalOnSecond);
        notifyCollision(c.b, c.a, c.point, -c.normalOnSecond);
    }
}

void ContactReporter::deliverDeferredExits() {
    // Exits delivered here may switch more colliders off; those exits are delivered at once.
    for (size_t i = 0; i < deferredExits_.size(); ++i) {
        const DeferredExit x = deferredExits_[i];
        notifyTrigger(false, x.self, x.other, Delivery::RemovalExit);
    }
    deferredExits_.clear();
}

// The slot must still hold its collider during this call, because sideOf() and generationOf() read
// it.
void ContactReporter::colliderRemoved(int slot) {
    // All pairs are taken out of overlaps_ before the first callback, so a nested removal can
    // neither disturb this loop nor deliver the same exit twice.
    std::vector<int> partners;
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if (firstOf(*it) == slot || secondOf(*it) == slot) {
            partners.push_back(firstOf(*it) == slot ? secondOf(*it) : firstOf(*it));
            it = overlaps_.erase(it);
        } else {
            ++it;
        }
    }
    // Forgetting the solid pairs as well makes a collider that returns while still in contact
    // count as a new collision.
    touching_.erase(std::remove_if(touching_.begin(), touching_.end(),
                                   [slot](uint64_t k) { return firstOf(k) == slot || secondOf(k) == slot; }),
                    touching_.end());
    if (delivering_) {
        // The step's enters come first: these exits follow them.
        for (int other : partners) {
            deferredExits_.push_back({sideOf(other), sideOf(slot).collider});
            deferredExits_.push_back({sideOf(slot), sideOf(other).collider});
        }
        return;
    }
    const uint32_t generation = generationOf(slot);
    for (int other : partners) {
        const uint32_t otherGeneration = generationOf(other);
        if (!valid(slot, generation) || !valid(other, otherGeneration)) continue;
        notifyTrigger(false, sideOf(other), sideOf(slot).collider, Delivery::RemovalExit);
        // The first callback may have emptied or refilled either slot, so both are checked again
        // before sideOf() reads them.
        if (valid(slot, generation) && valid(other, otherGeneration))
            notifyTrigger(false, sideOf(slot), sideOf(other).collider, Delivery::RemovalExit);
    }
}

template <class Fn> void ContactReporter::callComponents(GameObject& o, Fn& fn) {
    // Index loop: a callback may add components.
    for (size_t k = 0; k < o.components().size(); ++k) {
        // Fetched anew by index each time, since an added component may move the vector's storage.
        // Components removed or disabled by an earlier callback are skipped.
        Component* c = o.components()[k].get();
        if (c->removed() || !c->enabled()) continue;
        fn(*c);
    }
}

template <class Fn> void ContactReporter::deliver(const Side& self, Delivery how, Fn&& fn) {
    GameObject* o = self.collider ? self.collider->gameObject() : nullptr;
    if (!o) return;
    GameObject* bodyObject = self.body ? self.body->gameObject() : nullptr;
    auto takes = [how](const GameObject& g) {
        switch (how) {
            case Delivery::StepEnter: return g.activeInHierarchy();
            case Delivery::StepExit: return true;
            case Delivery::RemovalExit: return !g.destroying();
        }
        return true;
    };
    // The check runs separately for each object right before its callbacks, so the body's object
    // is judged after the collider's components have reacted. When both are the same object it is
    // called once.
    if (takes(*o)) callComponents(*o, fn);
    if (bodyObject && bodyObject != o && takes(*bodyObject)) callComponents(*bodyObject, fn);
}

void ContactReporter::notifyTrigger(bool enter, const Side& self, Collider* other, Delivery how) {
    if (enter)
        deliver(self, how, [other](Component& c) { c.onTriggerEnter(*other); });
    else
        deliver(self, how, [other](Component& c) { c.onTriggerExit(*other); });
}

void ContactReporter::notifyCollision(const Side& self, const Side& other, const Vector3& point,
                                      const Vector3& normalTowardsSelf) {
    Collision collision;
    collision.collider = other.collider;
    collision.rigidbody = other.body;
    collision.gameObject = other.collider->gameObject();
    collision.thisCollider = self.collider;
    collision.point = point;
    collision.normal = normalTowardsSelf;
    // A side without a body counts as standing still. Falling at (0, -5, 0) onto static ground
    // therefore gives a relative velocity of (0, 5, 0) for the falling side.
    const Vector3 otherVelocity = other.body ? other.body->velocity() : Vector3(0.0f);
    const Vector3 myVelocity = self.body ? self.body->velocity() : Vector3(0.0f);
    collision.relativeVelocity = otherVelocity - myVelocity;
    deliver(self, Delivery::StepEnter, [&collision](Component& c) { c.onCollisionEnter(collision); });
}

}  // namespace engine

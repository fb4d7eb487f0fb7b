#include "engine/physics/BulletScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/Collider.h"
#include "engine/physics/LayeredBroadphase.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

constexpr float kFriction = 0.6f;
constexpr float kMinExtent = 0.001f;
// How many slots ahead the loops over every collider or body ask for the memory they will read.
constexpr size_t kPrefetchAhead = 8;

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
// This constructor takes w first, Bullet's takes it last.
Quaternion toQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// The narrow phase skips pairs with a trigger: trigger overlaps are tested on their own after the step.
class TriggerSkippingDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // One flagged side is enough. Bodies without solid colliders carry the flag as well as
        // triggers, so they get no contacts either.
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Static and kinematic solids neither push each other nor report their contacts (only pairs with a
// dynamic side do): such pairs are never formed. Triggers are neither static nor kinematic, so they
// still meet walls. Group and mask are tested as Bullet's default filter tests them.
class ResponsivePairsOnly : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // An installed filter callback replaces Bullet's own group and mask test, so the test has
        // to be made here. Both sides must accept each other.
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
    }
};

// Expects sizes with the scale already applied. The caller owns the result and must keep it longer
// than the object using it, as Bullet holds a bare pointer.
std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            const Vector3 h = glm::max(s.halfExtents, Vector3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(toBt(h));
            // Keeps the collision margin small against the thinnest side: a half extent of 0.05
            // gets 0.01, and from 0.2 upwards it stays at 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            return box;
        }
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::max(s.radius, kMinExtent));
        case ColliderShape::Kind::Capsule: {
            const float r = std::max(s.radius, kMinExtent);
            // Bullet wants the length between the two cap centres: height 2 with radius 0.5 leaves
            // 1. A capsule lower than its own diameter becomes a sphere.
            const float cylinder = std::max(0.0f, s.height - 2 * r);
            if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ColliderShape::Kind::Plane:
            // Faces up through the local origin; the object's pose tilts and shifts it.
            return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    return nullptr;
}

bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(&a.x(), &b.x(), 3 * sizeof(btScalar)) == 0; }
bool sameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
bool sameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// Equal to the bit (the fourth, unused lane of each row left out).
bool samePose(const btTransform& a, const btTransform& b) {
    return sameBits(a.getOrigin(), b.getOrigin()) && sameBits(a.getBasis()[0], b.getBasis()[0]) &&
           sameBits(a.getBasis()[1], b.getBasis()[1]) && sameBits(a.getBasis()[2], b.getBasis()[2]);
}

// One bit per layer: layer 3 gives 8. The shift is unsigned so that layer 31 fits too.
int groupOf(int layer) { return static_cast<int>(1u << layer); }

// Hands Bullet a kinematic body's pose as btDefaultMotionState without centre-of-mass offset does, by
// the same operations, but works it out once when the pose is set instead of at every step.
class KinematicMotion : public btMotionState {
public:
    explicit KinematicMotion(const btTransform& start) : pose_(start * offsetInverse()) {}
    void getWorldTransform(btTransform& pose) const override { pose = pose_; }
    void setWorldTransform(const btTransform& pose) override { pose_ = (pose * offset()) * offsetInverse(); }

private:
    static const btTransform& offset() { return btTransform::getIdentity(); }
    static const btTransform& offsetInverse() {
        static const btTransform inverse = offset().inverse();
        return inverse;
    }
    btTransform pose_;
};

// Transform::worldStamp() without its calls up the parents.
uint64_t worldStampOf(const GameObject& o) {
    uint64_t s = 0;
    // Walks the parents without filling a Lineage, which is enough for syncOut to learn whether a
    // new pose is needed.
    for (const GameObject* p = &o; p; p = p->parent()) s = std::max(s, p->transform().localStamp());
    return s;
}

}  // namespace

BulletScene::BulletScene(LayerMatrix& matrix) : matrix_(matrix) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<TriggerSkippingDispatcher>(config_.get());
    broadphase_ = std::make_unique<LayeredBroadphase>();
    setPredictsMotion(true);
    ghostCallback_ = std::make_unique<btGhostPairCallback>();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback_.get());
    pairFilter_ = std::make_unique<ResponsivePairsOnly>();
    setSkipsInertPairs(true);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    // Pairs are dispatched, and the contacts of an island solved, in the order of the objects' ids
    // instead of the order the broad phase's tree happens to find them in: how the tree is kept
    // (its margins, when objects are re-filed) then changes no outcome.
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world_->setForceUpdateAllAabbs(false);
    placeholder_ = std::make_unique<btSphereShape>(0.1f);
}

// The world holds plain pointers, so the objects are taken out of it before they and their shapes
// are freed.
BulletScene::~BulletScene() {
    for (auto& b : bodies_) removeFromWorld(b);
    for (auto& c : colliders_) dropOwnObject(c);
}

void BulletScene::setGravity(const Vector3& g) {
    world_->setGravity(toBt(g));
    // Bodies that opted out of gravity are held at zero whatever the world's value becomes.
    for (auto& b : bodies_)
        if (b.rb && b.inWorld && !b.gravity) b.rb->setGravity(btVector3(0, 0, 0));
}

Vector3 BulletScene::gravity() const { return toVec(world_->getGravity()); }

// Without a filter Bullet falls back to its plain group and mask test. Pairs already formed are
// not looked at again here.
void BulletScene::setSkipsInertPairs(bool skip) {
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(skip ? pairFilter_.get() : nullptr);
}

void BulletScene::setPredictsMotion(bool predict) {
    // A moving object's volume in the tree reaches ahead by its own size, so an object walking
    // along is re-filed (and its neighbours looked up again) every few steps instead of every step.
    static_cast<LayeredBroadphase&>(*broadphase_).setVelocityPrediction(predict ? 2.0f : 0.0f);
}

// Counts pairs whose volumes overlap, touching or not, and includes the trigger pairs that the
// narrow phase leaves out.
int BulletScene::pairCount() const { return broadphase_->getOverlappingPairCache()->getNumOverlappingPairs(); }

// ---- registration ----------------------------------------------------------------------------------

int BulletScene::addCollider(Collider& c) {
    int slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        slot = static_cast<int>(colliders_.size());
        colliders_.emplace_back();
    }
    ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
    s.collider = &c;
    s.owner = c.gameObject();
    s.parent = s.owner->parent();
    assignHome(slot, findHome(c));
    s.built = false;
    s.member = false;
    return slot;
}

void BulletScene::removeCollider(int slot) {
    ColliderSlot* s = colliderSlot(slot);
    if (!s || !s->collider) return;
    if (s->member && s->home >= 0) bodies_[static_cast<size_t>(s->home)].dirty = true;
    dropOwnObject(*s);
    assignHome(slot, -1);
    const uint32_t generation = s->generation + 1;
    *s = ColliderSlot{};
    s->generation = generation;
    freeColliders_.push_back(slot);
}

int BulletScene::addBody(Rigidbody& body) {
    int slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        slot = static_cast<int>(bodies_.size());
        bodies_.emplace_back();
    }
    BodySlot& b = bodies_[static_cast<size_t>(slot)];
    b.body = &body;
    b.owner = body.gameObject();
    b.dirty = true;
    homesDirty_ = true;
    return slot;
}

void BulletScene::removeBody(int slot) {
    if (slot < 0 || slot >= static_cast<int>(bodies_.size()) || !bodies_[static_cast<size_t>(slot)].body) return;
    BodySlot& b = bodies_[static_cast<size_t>(slot)];
    removeFromWorld(b);
    std::vector<int> homed;
    homed.swap(b.homed);
    for (const int c : homed)
        if (colliders_[static_cast<size_t>(c)].home == slot) setHome(c, -1);
    const uint32_t generation = b.generation + 1;
    b = BodySlot{};
    b.generation = generation;
    b.body = nullptr;
    freeBodies_.push_back(slot);
    homesDirty_ = true;
}

const BulletScene::ColliderSlot* BulletScene::colliderSlot(int slot) const {
    return (slot >= 0 && slot < static_cast<int>(colliders_.size())) ? &colliders_[static_cast<size_t>(slot)] : nullptr;
}

BulletScene::ColliderSlot* BulletScene::colliderSlot(int slot) {
    return (slot >= 0 && slot < static_cast<int>(colliders_.size())) ? &colliders_[static_cast<size_t>(slot)] : nullptr;
}

const BulletScene::BodySlot* BulletScene::bodySlot(int slot) const {
    return (slot >= 0 && slot < static_cast<int>(bodies_.size())) ? &bodies_[static_cast<size_t>(slot)] : nullptr;
}

// Answers for triggers too: they have a home body although they are not part of its shape.
Rigidbody* BulletScene::bodyOfCollider(int slot) const {
    const ColliderSlot* s = colliderSlot(slot);
    if (!s || !s->collider || s->home < 0) return nullptr;
    return bodies_[static_cast<size_t>(s->home)].body;
}

// The nearest registered body wins, starting with the collider's own object. A Rigidbody whose
// slot does not lead back to it is passed over and the walk goes on upwards.
int BulletScene::findHome(const Collider& c) const {
    for (const GameObject* o = c.gameObject(); o; o = o->parent()) {
        const Rigidbody* rb = o->getComponent<Rigidbody>();
        if (rb && rb->slot_ >= 0 && rb->slot_ < static_cast<int>(bodies_.size()) &&
            bodies_[static_cast<size_t>(rb->slot_)].body == rb)
            return rb->slot_;
    }
    return -1;
}

// Sets a collider's home and keeps the bodies' lists of the colliders homed on them, in ascending slots
// (the order of a body's child shapes).
void BulletScene::assignHome(int slot, int home) {
    ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
    if (s.home >= 0) {
        std::vector<int>& homed = bodies_[static_cast<size_t>(s.home)].homed;
        if (const auto at = std::lower_bound(homed.begin(), homed.end(), slot); at != homed.end() && *at == slot) homed.erase(at);
    }
    s.home = home;
    if (home >= 0) {
        std::vector<int>& homed = bodies_[static_cast<size_t>(home)].homed;
        if (const auto at = std::lower_bound(homed.begin(), homed.end(), slot); at == homed.end() || *at != slot) homed.insert(at, slot);
    }
}

void BulletScene::setHome(int slot, int home) {
    ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
    if (s.member && s.home >= 0) bodies_[static_cast<size_t>(s.home)].dirty = true;
    if (s.member) s.member = false;
    assignHome(slot, home);
    s.built = false;
}

// findHome for every collider, with the home objects gathered once: an object is a home when its
// first Rigidbody is registered here (at the slot it knows).
void BulletScene::rehome() {
    homesDirty_ = false;
    homeObjects_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const Rigidbody* rb = bodies_[i].body;
        if (rb && rb->slot_ == static_cast<int>(i) && rb->gameObject()->getComponent<Rigidbody>() == rb)
            homeObjects_.push_back({rb->gameObject(), static_cast<int>(i)});
    }
    const auto before = [](const HomeObject& h, const GameObject* o) { return std::less<const GameObject*>()(h.object, o); };
    std::sort(homeObjects_.begin(), homeObjects_.end(), [&](const HomeObject& a, const HomeObject& b) { return before(a, b.object); });
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderSlot& s = colliders_[i];
        if (!s.collider) continue;
        s.parent = s.owner->parent();
        int home = -1;
        for (const GameObject* o = s.owner; o && home < 0; o = o->parent()) {
            const auto at = std::lower_bound(homeObjects_.begin(), homeObjects_.end(), o, before);
            if (at != homeObjects_.end() && at->object == o) home = at->slot;
        }
        if (home != s.home) setHome(static_cast<int>(i), home);
    }
}

// ---- colliders with their own Bullet object --------------------------------------------------------

// An object and its ancestors, the object first, gathered in one walk up the parents. The world stamp,
// scale and pose come from the list with the operations of Transform::worldStamp(), lossyScale(),
// rotation() and position() in their order, so each is the same to the bit.
class BulletScene::Lineage {
public:
    // Stops at kMaxSize without allocating. With more objects than that the list is cut short, and
    // the methods below turn to Transform or walk the remaining parents themselves.
    explicit Lineage(const GameObject& o) {
        for (const GameObject* p = &o; p; p = p->parent()) {
            if (size_ == kMaxSize) {
                tooDeep_ = true;
                break;
            }
            at_[size_++] = p;
        }
    }

    uint64_t worldStamp() const {
        if (tooDeep_) return self().worldStamp();
        uint64_t s = 0;
        for (int i = 0; i < size_; ++i) s = std::max(s, local(i).localStamp());
        return s;
    }

    Vector3 lossyScale() const {
        if (tooDeep_) return self().lossyScale();
        Vector3 s = local(size_ - 1).localScale();
        // Goes from the root down to the object, multiplying componentwise.
        for (int i = size_ - 2; i >= 0; --i) s = s * local(i).localScale();
        return s;
    }

    // The object's parent, or null when it has none or the walk stopped short of the root.
    const GameObject* parent() const { return tooDeep_ || size_ < 2 ? nullptr : at_[1]; }
    const Transform& self() const { return at_[0]->transform(); }

    // Highest local stamp of the parent and its ancestors.
    uint64_t stampAbove() const {
        uint64_t s = 0;
        for (int i = 1; i < size_; ++i) s = std::max(s, local(i).localStamp());
        return s;
    }

    // Highest local stamp between the object and one of its ancestors (the ancestor excluded).
    uint64_t stampBelow(const GameObject* ancestor) const {
        uint64_t s = 0;
        // Tells a collider moved within its body from a body that moved as a whole: with stamps 7
        // on the collider, 9 on the object between and 20 on the body, the result is 9. A collider
        // on the body's own object gives 0.
        for (int i = 0; i < size_; ++i) {
            if (at_[i] == ancestor) return s;
            s = std::max(s, local(i).localStamp());
        }
        // In a deep hierarchy the walk goes on above the last gathered object until it meets the
        // ancestor.
        for (const GameObject* o = tooDeep_ ? at_[size_ - 1]->parent() : nullptr; o && o != ancestor; o = o->parent())
            s = std::max(s, o->transform().localStamp());
        return s;
    }

    btTransform pose() const {
        const Transform& t = self();
        if (tooDeep_) return btTransform(toBt(t.rotation()), toBt(t.position()));
        Vector3 position = t.localPosition();
        // Carries the point up one parent at a time, scaling, rotating, then shifting: a child at
        // (1, 0, 0) below an unrotated parent with scale 2 at (0, 5, 0) ends at (2, 5, 0). Scale
        // is not part of the returned pose; shapes bring it in their sizes.
        for (int i = 1; i < size_; ++i) {
            const Transform& p = local(i);
            position = p.localPosition() + p.localRotation() * (p.localScale() * position);
        }
        if (size_ == 1) return btTransform(toBt(t.localRotation()), toBt(position));
        Quaternion rotation = local(size_ - 1).localRotation();
        // Multiplied from the root downwards. Quaternion products round differently when grouped
        // otherwise, which would break the match with Transform.
        for (int i = size_ - 2; i >= 1; --i) rotation = rotation * local(i).localRotation();
        rotation = rotation * t.localRotation();
        return btTransform(toBt(rotation), toBt(position));
    }

private:
    static constexpr int kMaxSize = 32;
    const Transform& local(int i) const { return at_[i]->transform(); }
    const GameObject* at_[kMaxSize];
    int size_ = 0;
    bool tooDeep_ = false;
};

btTransform BulletScene::objectPose(const GameObject& o) const { return Lineage(o).pose(); }

// Works on a slot without an object as well. The object is freed before the shape it points to.
void BulletScene::dropOwnObject(ColliderSlot& s) {
    if (s.object && s.inWorld) world_->removeCollisionObject(s.object.get());
    s.inWorld = false;
    s.object.reset();
    s.btShape.reset();
}

void BulletScene::buildOwnObject(ColliderSlot& s, int slot) {
    dropOwnObject(s);
    s.btShape = makeShape(s.shape);
    if (s.trigger) {
        s.object = std::make_unique<btPairCachingGhostObject>();
        // Ghosts default to static, and Bullet skips static pairs: a trigger only drops the response.
        s.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        s.object->setFriction(kFriction);
    }
    s.object->setCollisionShape(s.btShape.get());
    s.object->setUserIndex(slot);
    s.object->setUserIndex2(static_cast<int>(ObjectKind::Collider));
    // Bullet's pass over every object's volume before a step skips sleeping objects: these are put
    // where they belong (volume included) by placeOwnObject whenever they move, and nothing in a step
    // moves them. Being asleep changes nothing else for them: the pairs they are in are skipped by
    // the narrow phase (triggers) or have an awake body on the other side (static solids).
    s.object->forceActivationState(ISLAND_SLEEPING);
    const GameObject& o = *s.collider->gameObject();
    s.layer = o.layer();
    s.layerStamp = o.layerStamp();
    const Lineage line(o);
    placeOwnObject(s, line, line.worldStamp());
    world_->addCollisionObject(s.object.get(), groupOf(s.layer), static_cast<int>(matrix_.maskOf(s.layer)));
    s.inWorld = true;
}

// Where an own object goes. Siblings placed one after the other with the same local position, rotation
// and centre (a fighter's sensors) get the same pose: the one worked out for the first is handed on
// while the parents' stamps say they have not changed since.
btTransform BulletScene::ownObjectPose(const ColliderSlot& s, const Lineage& line) {
    if (s.shape.kind == ColliderShape::Kind::Plane) return line.pose();
    const GameObject* parent = line.parent();
    if (!parent) return line.pose() * s.centerPose;
    const Transform& t = line.self();
    const uint64_t above = line.stampAbove();
    PlacedPose& last = lastPlaced_;
    if (last.parent == parent && last.parentStamp == above && sameBits(last.localPosition, t.localPosition()) &&
        sameBits(last.localRotation, t.localRotation()) && sameBits(last.center, s.shape.center))
        return last.pose;
    last = {parent, above, t.localPosition(), t.localRotation(), s.shape.center, line.pose() * s.centerPose};
    return last.pose;
}

void BulletScene::placeOwnObject(ColliderSlot& s, const Lineage& line, uint64_t stamp) {
    const btTransform pose = ownObjectPose(s, line);
    s.placedStamp = stamp;
    // Its stamp moved but not its pose (an ancestor written again with its own values): its volume
    // in the broad phase is the one it has. Pairs are found as for an object that did not move.
    if (s.inWorld && skipsUnchangedPoses_ && samePose(pose, s.object->getWorldTransform())) return;
    s.object->setWorldTransform(pose);
    s.object->setInterpolationWorldTransform(pose);
    if (s.inWorld) world_->updateSingleAabb(s.object.get());
}

// The object's lossy scale, read again only when the object or an ancestor changed since it was last
// read (a new parent changes the object too).
void BulletScene::refreshScale(ColliderSlot& s, const Lineage& line, uint64_t stamp) {
    if (stamp == s.scaleStamp) return;
    s.scale = line.lossyScale();
    s.scaleStamp = stamp;
}

// Whether the collider's shape, scaled by its object's lossy scale, equals the one built. The scaling
// is skipped when the shape and scale are those the built one came from.
bool BulletScene::shapeUnchanged(ColliderSlot& s, const ColliderShape& unscaled) {
    if (s.shapeComparable && unscaled == s.unscaled && sameBits(s.scale, s.unscaledScale)) return true;
    if (!(unscaled.scaled(s.scale) == s.shape)) return false;
    s.unscaled = unscaled;
    s.unscaledScale = s.scale;
    return true;
}

void BulletScene::refreshCollider(int slot) {
    ColliderSlot& s = colliders_[static_cast<size_t>(slot)];
    const Collider& c = *s.collider;
    const GameObject& o = *s.owner;
    const Lineage line(o);
    const uint64_t stamp = line.worldStamp();
    const ColliderShape unscaled = c.shape();
    refreshScale(s, line, stamp);
    const bool member = !c.isTrigger && s.home >= 0;
    if (!s.built || c.isTrigger != s.trigger || member != s.member || !shapeUnchanged(s, unscaled)) {
        if ((s.member || member) && s.home >= 0) bodies_[static_cast<size_t>(s.home)].dirty = true;
        s.trigger = c.isTrigger;
        s.shape = unscaled.scaled(s.scale);
        s.unscaled = unscaled;
        s.unscaledScale = s.scale;
        s.shapeComparable = s.shape == s.shape;
        s.centerPose = btTransform(btQuaternion::getIdentity(), toBt(s.shape.center));
        s.member = member;
        s.built = true;
        if (member) {
            dropOwnObject(s);
            s.localStamp = line.stampBelow(bodies_[static_cast<size_t>(s.home)].body->gameObject());
        } else {
            buildOwnObject(s, slot);
        }
        return;
    }
    if (s.member) {
        const uint64_t below = line.stampBelow(bodies_[static_cast<size_t>(s.home)].body->gameObject());
        if (below != s.localStamp) {
            s.localStamp = below;
            bodies_[static_cast<size_t>(s.home)].dirty = true;
        }
        return;
    }
    if (o.layer() != s.layer || o.layerStamp() != s.layerStamp) {
        // Group and mask are read when a pair is made: re-file the object under its new layer.
        world_->removeCollisionObject(s.object.get());
        s.inWorld = false;
        s.layer = o.layer();
        s.layerStamp = o.layerStamp();
        placeOwnObject(s, line, stamp);
        world_->addCollisionObject(s.object.get(), groupOf(s.layer), static_cast<int>(matrix_.maskOf(s.layer)));
        s.inWorld = true;
    } else if (stamp != s.placedStamp) {
        placeOwnObject(s, line, stamp);
    }
}

// ---- bodies ----------------------------------------------------------------------------------------

void BulletScene::removeFromWorld(BodySlot& b) {
    if (b.rb && b.inWorld) world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// A body is filed under one layer, that of its own object, whatever number of colliders it has.
int BulletScene::bodyLayer(const BodySlot& b) const { return b.body->gameObject()->layer(); }

void BulletScene::rebuildBody(BodySlot& b, int slot) {
    removeFromWorld(b);
    b.rb.reset();
    b.motion.reset();
    b.compound.reset();
    b.childShapes.clear();
    b.builtOrder.clear();

    Rigidbody& body = *b.body;
    const GameObject& o = *body.gameObject();
    const btTransform bodyPose = objectPose(o);
    const btTransform toLocal = bodyPose.inverse();
    std::vector<btTransform> locals;
    for (const int i : b.homed) {
        ColliderSlot& s = colliders_[static_cast<size_t>(i)];
        if (!s.collider || s.home != slot || !s.member) continue;
        const GameObject& co = *s.collider->gameObject();
        const btTransform pose = objectPose(co) * btTransform(btQuaternion::getIdentity(), toBt(s.shape.center));
        locals.push_back(toLocal * pose);
        b.childShapes.push_back(makeShape(s.shape));
        b.builtOrder.push_back({static_cast<int>(i), s.generation});
    }

    btCollisionShape* shape = placeholder_.get();
    b.offset = btTransform::getIdentity();
    b.hasSolids = !b.childShapes.empty();
    if (b.childShapes.size() == 1) {
        shape = b.childShapes.front().get();
        b.offset = locals.front();
    } else if (b.childShapes.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.childShapes.size()));
        for (size_t i = 0; i < b.childShapes.size(); ++i) b.compound->addChildShape(locals[i], b.childShapes[i].get());
        shape = b.compound.get();
    }

    b.kinematic = body.movesKinematically();
    const float mass = b.kinematic ? 0.0f : std::max(body.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    const btTransform pose = bodyPose * b.offset;
    if (b.kinematic) b.motion = std::make_unique<KinematicMotion>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = kFriction;
    info.m_restitution = 0;
    b.rb = std::make_unique<btRigidBody>(info);
    int flags = b.rb->getCollisionFlags();
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b.hasSolids) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb->setCollisionFlags(flags);
    b.rb->setUserIndex(slot);
    b.rb->setUserIndex2(static_cast<int>(ObjectKind::Body));
    b.rb->setActivationState(DISABLE_DEACTIVATION);
    b.gravity = body.useGravity;
    if (!b.gravity) b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.constraints = body.constraints;
    b.rb->setLinearFactor(toBt(body.linearFactor()));
    b.rb->setAngularFactor(toBt(body.angularFactor()));
    b.mass = body.mass;
    b.rb->setLinearVelocity(toBt(body.velocity_));
    b.rb->setAngularVelocity(toBt(body.angularVelocity_));
    body.velocityDirty_ = false;

    b.layer = bodyLayer(b);
    b.layerStamp = o.layerStamp();
    world_->addRigidBody(b.rb.get(), groupOf(b.layer), b.hasSolids ? static_cast<int>(matrix_.maskOf(b.layer)) : 0);
    if (!b.gravity) b.rb->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    b.dirty = false;
    b.syncedStamp = o.transform().worldStamp();
    b.writtenStamp = ~0ull;
}

// Passes on changes that need no rebuild, so the body stays in the world with its pairs and
// contacts.
void BulletScene::applySettings(BodySlot& b) {
    Rigidbody& body = *b.body;
    btRigidBody& rb = *b.rb;
    // Compares the mass as set, before the floor, so a mass of 0 is not applied again at each
    // sync. Kinematic bodies keep Bullet mass 0; a switch to dynamic rebuilds them with the
    // current mass.
    if (!b.kinematic && body.mass != b.mass) {
        b.mass = body.mass;
        const float mass = std::max(body.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        const btVector3 g = rb.getGravity();
        rb.setMassProps(mass, inertia);
        rb.updateInertiaTensor();
        rb.setGravity(g);  // the gravity force is stored times the mass
    }
    if (body.useGravity != b.gravity) {
        b.gravity = body.useGravity;
        if (b.gravity) {
            // The flag governs later changes of the world's gravity; the body's present value has
            // to be set separately.
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world_->getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }
    if (body.constraints != b.constraints) {
        b.constraints = body.constraints;
        rb.setLinearFactor(toBt(body.linearFactor()));
        rb.setAngularFactor(toBt(body.angularFactor()));
        body.setVelocity(body.velocity_);
        body.setAngularVelocity(body.angularVelocity_);
    }
}

// Takes over a pose set outside the simulation. Velocities are not touched here.
void BulletScene::teleportBody(BodySlot& b, const Lineage& line, uint64_t stamp) {
    const btTransform pose = line.pose() * b.offset;
    if (b.kinematic) {
        // Setting the transform directly would not last: the next step reads the motion state
        // again.
        b.motion->setWorldTransform(pose);
    } else {
        b.rb->setWorldTransform(pose);
        b.rb->setInterpolationWorldTransform(pose);
    }
    b.syncedStamp = stamp;
}

void BulletScene::refreshBody(int slot) {
    BodySlot& b = bodies_[static_cast<size_t>(slot)];
    Rigidbody& body = *b.body;
    const GameObject& o = *body.gameObject();
    // Kinematic state decides mass, flags and motion state, and the layer is fixed when the body
    // is added, so a change in either calls for a rebuild.
    if (!b.rb || body.movesKinematically() != b.kinematic || o.layer() != b.layer || o.layerStamp() != b.layerStamp) b.dirty = true;
    if (b.dirty) {
        rebuildBody(b, slot);
    } else {
        applySettings(b);
        const Lineage line(o);
        // syncOut stores the stamp after its own writes, so a difference means that other code
        // moved the object or an ancestor.
        if (const uint64_t stamp = line.worldStamp(); stamp != b.syncedStamp) teleportBody(b, line, stamp);
        if (body.velocityDirty_) {
            b.rb->setLinearVelocity(toBt(body.velocity_));
            b.rb->setAngularVelocity(toBt(body.angularVelocity_));
            body.velocityDirty_ = false;
        }
    }
    if (!b.kinematic) {
        // Bullet takes forces, so the acceleration is multiplied by the mass: 3 on a mass of 2
        // adds 6. The same floor as for the body's mass keeps the resulting acceleration right for
        // tiny masses.
        const Vector3 force = body.pendingForce_ + body.pendingAcceleration_ * std::max(body.mass, 1e-4f);
        if (force != Vector3(0.0f)) b.rb->applyCentralForce(toBt(force));
    }
    // Cleared for kinematic bodies too, so forces given to one do not pile up and burst out when
    // it turns dynamic.
    body.pendingForce_ = Vector3(0.0f);
    body.pendingAcceleration_ = Vector3(0.0f);
}

// ---- the step --------------------------------------------------------------------------------------

// The memory a collider's refresh or placement reads first, asked for some slots ahead: the collider,
// its object and the transforms of the object and its parent.
void BulletScene::prefetchCollider(size_t ahead) const {
    if (ahead >= colliders_.size()) return;
    const ColliderSlot& s = colliders_[ahead];
    if (!s.collider) return;
    __builtin_prefetch(s.collider);
    __builtin_prefetch(s.owner);
    __builtin_prefetch(&s.owner->transform());
    if (s.parent) __builtin_prefetch(&s.parent->transform());
}

// The same for a body: the component, its object, the object's transform, Bullet's velocities and the
// kinematic pose.
void BulletScene::prefetchBody(size_t ahead) const {
    if (ahead >= bodies_.size()) return;
    const BodySlot& b = bodies_[ahead];
    if (!b.body) return;
    __builtin_prefetch(b.body);
    __builtin_prefetch(b.owner);
    __builtin_prefetch(&b.owner->transform());
    if (b.rb) __builtin_prefetch(&b.rb->getLinearVelocity());
    if (b.motion) __builtin_prefetch(b.motion.get());
}

void BulletScene::syncIn() {
    lastPlaced_.parent = nullptr;
    // A collider moved under another parent may have changed body.
    for (const ColliderSlot& s : colliders_)
        if (s.collider && s.owner->parent() != s.parent) homesDirty_ = true;
    if (homesDirty_) rehome();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        prefetchCollider(i + kPrefetchAhead);
        if (colliders_[i].collider) refreshCollider(static_cast<int>(i));
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        prefetchBody(i + kPrefetchAhead);
        if (bodies_[i].body) refreshBody(static_cast<int>(i));
    }
}

// With zero substeps allowed, Bullet takes one step of exactly this length and does not split or
// interpolate the time.
void BulletScene::stepSimulation(float step) { world_->stepSimulation(step, 0, step); }

void BulletScene::syncOut(float step) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        prefetchBody(i + kPrefetchAhead);
        BodySlot& b = bodies_[i];
        if (!b.body || !b.rb || !b.inWorld) continue;
        Rigidbody& body = *b.body;
        Transform& t = b.owner->transform();
        if (!b.kinematic) {
            if (!restsWhereWritten(b, t)) writePose(b, t);
            btVector3 v = b.rb->getLinearVelocity();
            btVector3 w = b.rb->getAngularVelocity();
            if (body.drag > 0) v *= std::max(0.0f, 1.0f - body.drag * step);
            if (body.angularDrag > 0) w *= std::max(0.0f, 1.0f - body.angularDrag * step);
            b.rb->setLinearVelocity(v);
            b.rb->setAngularVelocity(w);
        }
        body.velocity_ = toVec(b.rb->getLinearVelocity());
        body.angularVelocity_ = toVec(b.rb->getAngularVelocity());
    }
    // Triggers below bodies move with them: place them where the bodies ended up before the overlap pass.
    lastPlaced_.parent = nullptr;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        prefetchCollider(i + kPrefetchAhead);
        ColliderSlot& s = colliders_[i];
        if (!s.collider || !s.object || !s.inWorld) continue;
        const GameObject& o = *s.owner;
        if (const uint64_t stamp = worldStampOf(o); stamp != s.placedStamp) placeOwnObject(s, Lineage(o), stamp);
    }
}

// A body that ended the step where it ended the previous one, its object untouched since it was
// written from that pose: writing the same values again would leave the object as it is (the write
// depends only on the pose and the parents) and only mark it moved.
bool BulletScene::restsWhereWritten(const BodySlot& b, const Transform& t) const {
    return skipsUnchangedPoses_ && t.worldStamp() == b.writtenStamp && samePose(b.rb->getWorldTransform(), b.writtenPose);
}

void BulletScene::writePose(BodySlot& b, Transform& t) {
    b.writtenPose = b.rb->getWorldTransform();
    const btTransform pose = b.writtenPose * b.offset.inverse();
    t.setPosition(toVec(pose.getOrigin()));
    t.setRotation(toQuat(pose.getRotation()));
    b.syncedStamp = t.worldStamp();
    b.writtenStamp = b.syncedStamp;
}

// ---- lookups and queries ---------------------------------------------------------------------------

int BulletScene::colliderAt(const btCollisionObject* object, int childIndex) const {
    if (!object) return -1;
    // An object made elsewhere, such as the probe of overlapSphere, has no matching kind and falls
    // through to -1.
    const int slot = object->getUserIndex();
    switch (static_cast<ObjectKind>(object->getUserIndex2())) {
        case ObjectKind::Collider: {
            const ColliderSlot* s = colliderSlot(slot);
            return (s && s->collider && s->object.get() == object) ? slot : -1;
        }
        case ObjectKind::Body: {
            const BodySlot* b = bodySlot(slot);
            if (!b || !b->body || b->rb.get() != object || b->builtOrder.empty()) return -1;
            // A plain shape has no child number to report, so with one collider the index given is
            // ignored.
            const int index = b->builtOrder.size() == 1 ? 0 : childIndex;
            if (index < 0 || index >= static_cast<int>(b->builtOrder.size())) return -1;
            const Member& m = b->builtOrder[static_cast<size_t>(index)];
            const ColliderSlot* s = colliderSlot(m.slot);
            // A collider removed since the body was built has another generation, and its hit is
            // dropped instead of being credited to the slot's new owner.
            return (s && s->collider && s->generation == m.generation) ? m.slot : -1;
        }
        case ObjectKind::None:
            break;
    }
    return -1;
}

bool BulletScene::isDynamic(const btCollisionObject* object) const {
    if (!object || static_cast<ObjectKind>(object->getUserIndex2()) != ObjectKind::Body) return false;
    const BodySlot* b = bodySlot(object->getUserIndex());
    return b && b->body && !b->kinematic;
}

namespace {

// Layer mask, trigger switch and trigger-only bodies (which have a stand-in shape) for queries.
bool queryAccepts(const btBroadphaseProxy* proxy, LayerMask mask, bool triggers) {
    // Queries go by the caller's mask alone; the layer matrix has no say.
    if ((static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask) == 0) return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return true;
    if (static_cast<BulletScene::ObjectKind>(object->getUserIndex2()) == BulletScene::ObjectKind::Body) return false;
    return triggers;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, LayerMask m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's number as the triangle index. It is kept along
        // with the closest hit so far; without shape information it is -1.
        if (r.m_hitFraction <= m_closestHitFraction) childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    LayerMask mask;
    bool triggers;
    int childIndex = -1;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const BulletScene& s, const btCollisionObject* p, LayerMask m, bool t, std::vector<int>& out)
        : scene(s), probe(p), mask(m), triggers(t), slots(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may also report points that are close but still apart; these do not count as an
        // overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the probe as either side, so the collider is looked up on the other one.
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const int slot = firstIsProbe ? scene.colliderAt(w1->getCollisionObject(), index1)
                                      : scene.colliderAt(w0->getCollisionObject(), index0);
        // Called once per contact point, so a collider touching at several points would otherwise
        // be listed repeatedly.
        if (slot >= 0 && std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
        return 0;
    }
    const BulletScene& scene;
    const btCollisionObject* probe;
    LayerMask mask;
    bool triggers;
    std::vector<int>& slots;
};

}  // namespace

// Finds the closest hit; the direction need not be normalised. A direction of almost no length or
// a distance that is not positive finds nothing, and hit is left as it was on a miss. Objects are
// seen where they were last synced.
bool BulletScene::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                          LayerMask mask, bool hitTriggers) const {
    const float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0)) return false;
    // An infinite end point would spoil the ray arithmetic, so an unlimited ray reaches 10000.
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e4f;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / len * reach);
    RayCallback cb(from, to, mask, hitTriggers);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const int slot = colliderAt(cb.m_collisionObject, cb.childIndex);
    if (slot < 0) return false;
    hit.collider = colliders_[static_cast<size_t>(slot)].collider;
    hit.rigidbody = bodyOfCollider(slot);
    hit.point = toVec(cb.m_hitPointWorld);
    hit.normal = toVec(cb.m_hitNormalWorld);
    // The fraction is along the whole ray: 0.25 of a reach of 50 is 12.5.
    hit.distance = cb.m_closestHitFraction * reach;
    return true;
}

// Fills slots with collider slots, replacing what was there, each one once and in the order Bullet
// reports them.
void BulletScene::overlapSphere(const Vector3& center, float radius, LayerMask mask, bool includeTriggers,
                                std::vector<int>& slots) const {
    slots.clear();
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb(*this, &probe, mask, includeTriggers, slots);
    // The probe is not added to the world. This test asks the callback instead of the dispatcher's
    // needsCollision, so triggers can be found although the step skips them.
    world_->contactTest(&probe, cb);
}

// Free slots stay in the list for reuse, so the occupied ones are counted instead of taking its
// size.
int BulletScene::activeBodyCount() const {
    int n = 0;
    for (const auto& b : bodies_) n += b.body ? 1 : 0;
    return n;
}

int BulletScene::activeColliderCount() const {
    int n = 0;
    for (const auto& c : colliders_) n += c.collider ? 1 : 0;
    return n;
}

}  // namespace engine

/*
 * Ties collider and body components to the Bullet simulation and to the reporter that calls them
 * back. A component is registered while its world_ points here, and its slot_ is then its index in
 * the BulletScene; the add and remove methods keep the two fields together. Each step mirrors the
 * scene in, simulates, writes poses back and then reports. Queries go straight to the BulletScene,
 * and sphere overlaps turn its slots back into colliders.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletScene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReporter.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Layers.h"

namespace engine {
namespace {

// The world's own ground: an endless static plane at height 0.
class GroundPlane : public Collider {
public:
    ColliderShape shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Plane;
        return s;
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      bullet_(std::make_unique<BulletScene>(LayerMatrix::active())),
      reporter_(std::make_unique<ContactReporter>(*bullet_)),
      groundObject_(std::make_unique<GameObject>("Ground")) {
    const int groundLayer = Layers::index("Ground");
    // A negative index falls back to layer 0, so the ground is always on a valid layer.
    groundObject_->setLayer(groundLayer >= 0 ? groundLayer : 0);
    ground_ = groundObject_->addComponent<GroundPlane>();
    addCollider(*ground_);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (prototypes never register) must not call back into it.
    for (int i = 0; i < bullet_->colliderSlotCount(); ++i)
        if (auto* s = bullet_->colliderSlot(i); s->collider) {
            s->collider->world_ = nullptr;
            s->collider->slot_ = -1;
        }
    // Bodies are looked up through the scene, so the scene must still be able to list its
    // components when the world is destroyed.
    for (Rigidbody* b : scene_.findComponents<Rigidbody>(true))
        if (b->world_ == this) {
            b->world_ = nullptr;
            b->slot_ = -1;
        }
}

void PhysicsWorld::onFixedStep(Scene&, float s) { step(s); }

void PhysicsWorld::step(float s) {
    // Written as a negation so that NaN is rejected along with zero and negative steps; a rejected
    // step is not counted.
    if (!(s > 0)) return;
    ++steps_;
    bullet_->syncIn();
    bullet_->stepSimulation(s);
    bullet_->syncOut(s);
    // Reporting comes last, so callbacks see objects where this step put them and their own
    // changes wait for the next syncIn.
    reporter_->report();
}

void PhysicsWorld::setGravity(const Vector3& g) { bullet_->setGravity(g); }
Vector3 PhysicsWorld::gravity() const { return bullet_->gravity(); }

// Goes through the normal add and remove, so switching the ground off also ends its trigger
// overlaps.
void PhysicsWorld::setGroundEnabled(bool enabled) {
    if (enabled == groundEnabled()) return;
    if (enabled)
        addCollider(*ground_);
    else
        removeCollider(*ground_);
}

// The ground's registration doubles as the flag, so there is no second state to keep in step.
bool PhysicsWorld::groundEnabled() const { return ground_->world_ == this; }
Collider& PhysicsWorld::ground() { return *ground_; }

void PhysicsWorld::addCollider(Collider& c) {
    // A repeated add returns here, so a collider never takes a second slot in the same world.
    if (c.world_ == this) return;
    c.world_ = this;
    c.slot_ = bullet_->addCollider(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.world_ != this) return;
    // Detached first: an exit callback below may disable or destroy this collider again.
    const int slot = c.slot_;
    c.world_ = nullptr;
    c.slot_ = -1;
    // The reporter works from the slot, so it must run before the slot is given up. A nested
    // removal of this collider from a callback finds world_ null and returns at the top.
    reporter_->colliderRemoved(slot);
    bullet_->removeCollider(slot);
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    b.slot_ = bullet_->addBody(b);
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    if (b.world_ != this) return;
    // The slot is needed for this call, so the fields are cleared afterwards. Overlaps are kept
    // per collider, so the reporter has nothing to end here.
    bullet_->removeBody(b.slot_);
    b.world_ = nullptr;
    b.slot_ = -1;
}

Rigidbody* PhysicsWorld::bodyOf(const Collider& c) const {
    // An unregistered collider has slot -1, which must not reach the lookup; it gets null even if
    // its object carries a Rigidbody.
    return c.world_ == this ? bullet_->bodyOfCollider(c.slot_) : nullptr;
}

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                           LayerMask mask, bool hitTriggers) const {
    return bullet_->raycast(origin, direction, maxDistance, hit, mask, hitTriggers);
}

int PhysicsWorld::overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                bool includeTriggers) const {
    // The slot list is a member so its memory is reused, which means two overlap queries on one
    // world must not run at the same time.
    bullet_->overlapSphere(center, radius, mask, includeTriggers, overlapScratch_);
    out.clear();
    for (int s : overlapScratch_) out.push_back(bullet_->colliderSlot(s)->collider);
    return static_cast<int>(out.size());
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   bool includeTriggers) const {
    // Allocates a new vector on each call; the overload that fills `out` can reuse the caller's
    // memory.
    std::vector<Collider*> out;
    overlapSphere(center, radius, out, mask, includeTriggers);
    return out;
}

int PhysicsWorld::bodyCount() const { return bullet_->activeBodyCount(); }
int PhysicsWorld::colliderCount() const { return bullet_->activeColliderCount(); }
size_t PhysicsWorld::overlapCount() const { return reporter_->overlapCount(); }

// Counts broad-phase pairs, whose volumes merely meet, whereas overlapCount counts trigger
// overlaps confirmed by the reporter.
int PhysicsWorld::pairCount() const { return bullet_->pairCount(); }

void PhysicsWorld::setSkipsInertPairs(bool skip) { bullet_->setSkipsInertPairs(skip); }
void PhysicsWorld::setPredictsMotion(bool predict) { bullet_->setPredictsMotion(predict); }
void PhysicsWorld::setSkipsUnchangedPoses(bool skip) { bullet_->setSkipsUnchangedPoses(skip); }

}  // namespace engine

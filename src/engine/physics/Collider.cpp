/*
 * Registers a collider with its scene's PhysicsWorld on enable and takes it out on disable or
 * destroy, and answers body, tag and centre queries.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace engine {

Rigidbody* Collider::attachedRigidbody() const {
    if (world_) return world_->bodyOf(*this);
    GameObject* o = gameObject();
    if (!o) return nullptr;
    // Without a world the nearest active body wins, starting at the collider's own object;
    // inactive ones are passed over.
    for (GameObject* p = o; p; p = p->parent())
        if (Rigidbody* b = p->getComponent<Rigidbody>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

const std::string& Collider::tag() const {
    // Static, so the returned reference stays valid when there is no object.
    static const std::string none;
    return gameObject() ? gameObject()->tag : none;
}

bool Collider::compareTag(const std::string& t) const { return gameObject() && gameObject()->tag == t; }

Vector3 Collider::worldCenter() const { return transform().transformPoint(shape().center); }

void Collider::onEnable() {
    if (Scene* s = scene()) s->system<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onDestroy() {
    if (world_) world_->removeCollider(*this);
}

}  // namespace engine

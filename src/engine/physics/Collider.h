#pragma once
// Base of the physics volumes. A collider with a Rigidbody on its object or an ancestor is part of
// that body (a solid collider is one of the body's shapes; a trigger moves with the body); without
// one it is static and follows its transform whenever code moves it.
//
// The component's enabled flag switches the volume on and off; `isTrigger` makes it a trigger
// volume that reports onTriggerEnter/onTriggerExit instead of pushing things. Field changes are
// picked up at the next fixed step.
#include <string>

#include "engine/physics/ColliderShape.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{0.0f};

    static void reflect(Reflector<Collider>& r) { r.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center); }

    // Geometry in the object's local space, unscaled.
    virtual ColliderShape shape() const = 0;

    // The body this collider belongs to (on its object or an ancestor), or null when static.
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;
    bool compareTag(const std::string& t) const;
    // Centre of the volume in world space.
    Vector3 worldCenter() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class BulletScene;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine

#pragma once
// The physics of one scene (Bullet underneath): reached with scene.system<PhysicsWorld>().
//
// Each fixed step of the frame, after every component's fixedUpdate():
//   1. the scene is mirrored in: new and changed colliders and bodies, layer changes (re-filed so the
//      new layer takes effect in this step), objects moved by code (teleports), added forces;
//   2. one Bullet step of fixedDeltaTime, gravity -9.81 on y;
//   3. bodies write their poses back to their objects; triggers below bodies follow;
//   4. trigger exits and enters, then collision enters, are delivered (see ContactReporter.h).
//      Every enter and collision found in the step is delivered to both sides, even when an earlier
//      callback of the step switched one of the colliders off or asked for its object's destruction
//      (two overlapping knock-down volumes both reach a victim whose body the first one switched
//      off); an object deactivated meanwhile hears no more of them. Exits that such a switch-off
//      causes are delivered after the step's enters.
//
// The ground is a static plane at height 0 on layer "Ground" (a collider of the world's own,
// outside the scene); walls and bounds are static BoxColliders tagged "wall" in the stage.
// Layers and what they reach come from content/layers.json (LayerMatrix).
#include <memory>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/scene/Scene.h"

namespace engine {

class Collider;
class Rigidbody;
class BulletScene;
class ContactReporter;

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void onFixedStep(Scene& scene, float step) override;
    int order() const override { return -100; }

    // One physics step as the frame runs it (also for benchmarks and tools).
    void step(float step);

    void setGravity(const Vector3& g);
    Vector3 gravity() const;
    // The built-in ground plane (height 0); it can be switched off for stages that bring their own.
    void setGroundEnabled(bool enabled);
    bool groundEnabled() const;
    Collider& ground();

    // Closest hit along a ray (direction need not be normalised); triggers only when asked.
    bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                 LayerMask mask = kAllLayers, bool hitTriggers = false) const;
    // Colliders overlapping a sphere, each once; `out` is cleared first. Returns the count.
    int overlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                      bool includeTriggers = true) const;
    std::vector<Collider*> overlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                                         bool includeTriggers = true) const;

    Rigidbody* bodyOf(const Collider& c) const;
    int bodyCount() const;
    int colliderCount() const;
    // Trigger overlaps currently reported as entered.
    size_t overlapCount() const;
    // Pairs of volumes the broad phase holds. Pairs of static and kinematic solids, which can neither
    // push each other nor report a contact, are left out unless told otherwise (a switch that applies
    // to pairs formed afterwards; it is there to compare the two).
    int pairCount() const;
    void setSkipsInertPairs(bool skip);
    // Whether the broad phase stretches the volumes of moving objects ahead of them, so that they are
    // re-filed in its tree only every few steps (the default). Pairs are dispatched and contacts
    // solved in the order of the objects, whatever the tree's shape: the switch changes no outcome,
    // only the work; it is there to compare the two.
    void setPredictsMotion(bool predict);
    // Whether a body that ends a step exactly where it was written after the previous one, and a trigger
    // or static collider whose stamp moved but whose pose did not, are left as they are instead of
    // being written and re-filed in the broad phase again (the default). Writing the same values
    // changes no value, only the stamps: the switch changes no outcome; it is there to compare the two.
    void setSkipsUnchangedPoses(bool skip);
    uint64_t stepCount() const { return steps_; }

    // Called by the components as they are enabled and disabled.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);

private:
    Scene& scene_;
    std::unique_ptr<BulletScene> bullet_;
    std::unique_ptr<ContactReporter> reporter_;
    std::unique_ptr<GameObject> groundObject_;
    Collider* ground_ = nullptr;
    mutable std::vector<int> overlapScratch_;
    uint64_t steps_ = 0;
};

}  // namespace engine

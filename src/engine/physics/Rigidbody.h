#pragma once
// A dynamic (or kinematic) body. Its colliders are the solid colliders on its object and below it.
//
// Designer fields are plain members and are picked up at the next fixed step. The body follows its
// transform when code moves the object (a teleport); otherwise the physics moves the object.
//
// addForce modes (step = the fixed step of the next physics step):
//   Force           Δv = F × step ÷ mass, spread over the next step
//   Acceleration    Δv = a × step, whatever the mass
//   Impulse         Δv = I ÷ mass, at once
//   VelocityChange  Δv = v, at once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Bit flags of Rigidbody::constraints.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;            // linear: v *= max(0, 1 - drag × step) each step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform, pushes dynamic bodies, ignores forces
    int constraints = FreezeNone;

    static void reflect(Reflector<Rigidbody>& r) {
        r.field("mass", &Rigidbody::mass)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .field("constraints", &Rigidbody::constraints);
    }

    Vector3 velocity() const { return velocity_; }
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void setAngularVelocity(const Vector3& w);
    void addForce(const Vector3& v, ForceMode mode = ForceMode::Force);

    // Set by a navigation agent on the same object while it walks the body on its mesh: the body then
    // moves kinematically with its object (pushing dynamic bodies, pushed by none, no contacts with
    // the ground), and is dynamic again, keeping its velocity, once the agent lets go.
    void setDrivenByAgent(bool driven) { drivenByAgent_ = driven; }
    bool drivenByAgent() const { return drivenByAgent_; }
    bool movesKinematically() const { return isKinematic || drivenByAgent_; }

    bool freezeRotation() const { return (constraints & FreezeRotation) == FreezeRotation; }
    void setFreezeRotation(bool freeze);
    // 1 for each free axis, 0 for each frozen one.
    Vector3 linearFactor() const;
    Vector3 angularFactor() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class BulletScene;
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    Vector3 pendingForce_{0.0f};         // newtons, applied over the next step
    Vector3 pendingAcceleration_{0.0f};  // applied over the next step whatever the mass
    bool velocityDirty_ = false;
    bool drivenByAgent_ = false;
};

}  // namespace engine

/*
 * Turns velocity and force requests into state for the next physics step, and enters the body in
 * the scene's PhysicsWorld when it is enabled. The velocity setters zero the frozen axes and raise
 * velocityDirty_; continuous forces and accelerations only add to pending sums.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

Vector3 Rigidbody::linearFactor() const {
    return {(constraints & FreezePositionX) ? 0.0f : 1.0f, (constraints & FreezePositionY) ? 0.0f : 1.0f,
            (constraints & FreezePositionZ) ? 0.0f : 1.0f};
}

Vector3 Rigidbody::angularFactor() const {
    return {(constraints & FreezeRotationX) ? 0.0f : 1.0f, (constraints & FreezeRotationY) ? 0.0f : 1.0f,
            (constraints & FreezeRotationZ) ? 0.0f : 1.0f};
}

void Rigidbody::setVelocity(const Vector3& v) {
    velocity_ = v * linearFactor();
    velocityDirty_ = true;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    angularVelocity_ = w * angularFactor();
    velocityDirty_ = true;
}

void Rigidbody::setFreezeRotation(bool freeze) {
    if (freeze)
        constraints |= FreezeRotation;
    else
        constraints &= ~FreezeRotation;
}

void Rigidbody::addForce(const Vector3& v, ForceMode mode) {
    if (isKinematic) return;
    // A mass of zero or less counts as 1, so an impulse of 6 then changes the velocity by 6
    // instead of dividing by zero.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += v;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += v;
            break;
        case ForceMode::Impulse:
            // Going through setVelocity drops the part along frozen axes and marks the velocity as
            // changed.
            setVelocity(velocity_ + v / m);
            break;
        case ForceMode::VelocityChange:
            setVelocity(velocity_ + v);
            break;
    }
}

void Rigidbody::onEnable() {
    if (Scene* s = scene()) s->system<PhysicsWorld>().addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onDestroy() {
    if (world_) world_->removeBody(*this);
}

KNOCKOUT_COMPONENT(Rigidbody);

}  // namespace engine

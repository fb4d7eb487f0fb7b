/*
 * Turns local position, rotation and scale into world values and back. Each world getter recurses
 * up the parent chain on every call and keeps no result, so cost grows with depth. World setters
 * convert into the parent's space and store through the local setters.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

Transform* Transform::parent() const { return parent_ ? &parent_->transform() : nullptr; }

// Each GLM step multiplies on the right, so a point is scaled first, then rotated, then
// translated, matching transformPoint().
Matrix4 Transform::localMatrix() const {
    Matrix4 m = glm::translate(Matrix4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Matrix4 Transform::localToWorldMatrix() const {
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

// Multiplies scales per axis and ignores rotations, so it cannot express the skew of a rotated
// child under a non-uniformly scaled parent.
Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    const Vector3 inOwnParent = localPosition_ + localRotation_ * (localScale_ * local);
    const Transform* p = parent();
    return p ? p->transformPoint(inOwnParent) : inOwnParent;
}

// Undoes the outermost ancestor first, then this transform's translation, rotation and scale.
Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    const Transform* p = parent();
    const Vector3 inParent = p ? p->inverseTransformPoint(world) : world;
    const Vector3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to nearly zero yields 0 instead of infinity or NaN: d (4, 3, 5) with scale
    // (2, 0, 1) gives (2, 0, 5).
    auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : 0.0f; };
    return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

void Transform::setPosition(const Vector3& world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const Quaternion& world) {
    const Transform* p = parent();
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::setPositionAndRotation(const Vector3& pos, const Quaternion& q) {
    setPosition(pos);
    setRotation(q);
}

void Transform::lookAt(const Vector3& target, const Vector3& up) {
    const Vector3 d = target - position();
    // A target at this position gives no direction, so the rotation stays unchanged.
    if (glm::length(d) > 1e-6f) setRotation(lookRotation(d, up));
}

// Takes the largest stamp on the chain: own 3, parent 9, root 5 gives 9.
uint64_t Transform::worldStamp() const {
    uint64_t s = stamp_;
    for (const Transform* p = parent(); p; p = p->parent()) s = std::max(s, p->stamp_);
    return s;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    owner_.setParent(newParent ? &newParent->gameObject() : nullptr, worldPositionStays);
}

}  // namespace engine

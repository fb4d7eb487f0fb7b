#pragma once
// Placement of a GameObject: local position, rotation and scale relative to its parent, and the
// world placement derived from the parent chain. Every change bumps a global stamp so that systems
// mirroring transforms (physics, navigation) can see that code moved an object.
//
// A transform fills one cache line, its parent link included, so that walking up a chain (world
// position, rotation, scale, stamp) reads one line per level.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class alignas(64) Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    // Inline: animators write a dozen bones per fighter and frame through these.
    void setLocalPosition(const Vector3& p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    void setLocalScale(const Vector3& s) {
        localScale_ = s;
        touch();
    }
    Vector3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vector3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(const Vector3& world);
    void setRotation(const Quaternion& world);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vector3& degrees) { setRotation(quatFromEuler(degrees)); }

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    void setForward(const Vector3& f) { setRotation(lookRotation(f)); }
    void lookAt(const Vector3& worldTarget, const Vector3& up = Vector3(0, 1, 0));
    void translate(const Vector3& worldDelta) { setPosition(position() + worldDelta); }
    void rotate(const Vector3& eulerDegrees) { setLocalRotation(localRotation_ * quatFromEuler(eulerDegrees)); }

    Matrix4 localMatrix() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    Vector3 transformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 inverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }

    // Stamp of the last change of this transform or any ancestor.
    uint64_t worldStamp() const;
    uint64_t localStamp() const { return stamp_; }

    // Re-parent keeping the world placement (worldPositionStays) or keeping the local values.
    void setParent(Transform* parent, bool worldPositionStays = true);

private:
    friend class GameObject;
    friend class Scene;
    friend class ObjectCopier;
    void touch() { stamp_ = ++globalStamp_; }

    // The last stamp handed out, by any transform.
    static inline uint64_t globalStamp_ = 0;

    // The owner's parent object (GameObject::parent()), kept here beside the values read with it.
    GameObject* parent_ = nullptr;
    GameObject& owner_;
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localPosition_{0.0f};
    Vector3 localScale_{1.0f};
    uint64_t stamp_ = 0;
};
static_assert(sizeof(Transform) == 64, "a transform fills exactly one cache line");

}  // namespace engine

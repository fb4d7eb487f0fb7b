#pragma once
// What the physics reports to components: a solid contact (onCollisionEnter) and a ray hit.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

// A solid contact as seen from one side: everything names the other side except thisCollider.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body (null when it is static)
    GameObject* gameObject = nullptr;  // the other collider's object
    Collider* thisCollider = nullptr;
    Vector3 point{0.0f};               // a contact point in world space
    Vector3 normal{0.0f, 1.0f, 0.0f};  // from the other side towards this side
    Vector3 relativeVelocity{0.0f};    // other side's velocity minus this side's
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0;
};

}  // namespace engine

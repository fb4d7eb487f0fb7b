#pragma once
// Vector types of the engine (glm underneath) and the small numeric helpers shared by the game.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Color = glm::vec4;
using Matrix4 = glm::mat4;

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw outermost).
Quaternion quatFromEuler(const Vector3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of quatFromEuler.
Vector3 eulerFromQuat(const Quaternion& q);
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
Quaternion angleAxis(float degrees, const Vector3& axis);
// Rotates `from` towards `to` by at most maxDegrees.
Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float angleBetween(const Quaternion& a, const Quaternion& b);
// Signed angle in degrees from a to b around the axis.
float signedAngle(const Vector3& a, const Vector3& b, const Vector3& axis);

// Critically damped approach of a value to a target (no speed limit), with time step dt.
float smoothApproach(float current, float target, float& velocity, float smoothTime, float dt);
Vector3 smoothApproach(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float dt);

float moveTowards(float current, float target, float maxDelta);
Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta);
float lerpClamped(float a, float b, float t);
float clamp01(float v);
float repeat(float t, float length);
float deltaAngle(float current, float target);

inline float sqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float magnitude(const Vector3& v) { return glm::length(v); }
Vector3 normalizedOrZero(const Vector3& v);
inline float distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

}  // namespace engine

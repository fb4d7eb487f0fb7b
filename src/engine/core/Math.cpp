/*
 * Rotation, smoothing and angle helpers that take and return degrees but work in radians inside.
 * eulerFromQuat relies on the multiplication order in quatFromEuler, so the two must change
 * together. The smoothing functions keep their state in the caller's velocity, which has to be
 * carried from step to step.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quaternion quatFromEuler(const Vector3& d) {
    const Quaternion qy = glm::angleAxis(d.y * kDeg2Rad, Vector3(0, 1, 0));
    const Quaternion qx = glm::angleAxis(d.x * kDeg2Rad, Vector3(1, 0, 0));
    const Quaternion qz = glm::angleAxis(d.z * kDeg2Rad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Vector3 eulerFromQuat(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m = Ry * Rx * Rz; column-major: m[col][row].
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // The clamp keeps rounding from pushing asin out of its domain. Pitch comes out within 90
    // degrees of level, so Euler (100, 0, 0) returns as the equal rotation (80, 180, 180).
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near a pitch of 90 degrees up or down, yaw and roll turn about the same axis and only
        // their combination can be recovered. It all goes to yaw: (90, 30, 10) returns as about
        // (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // A hair below a full turn reads as 0, so rounding noise around zero does not show up as
        // 360.
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quaternion lookRotation(const Vector3& forward, const Vector3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
    const Vector3 f = forward / len;
    Vector3 r = glm::cross(up, f);
    // With forward parallel to up the cross product vanishes, so world z stands in for up, and the
    // x axis serves if that is parallel too. Looking along (0, 1, 0) with the default up gives the
    // right vector (-1, 0, 0).
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vector3(1, 0, 0);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion angleAxis(float degrees, const Vector3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

float angleBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps acos in its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    // Also keeps the division below away from zero.
    if (angle < 1e-4f) return to;
    const float t = std::min(1.0f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}

float signedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    const float ang = std::acos(c) * kRad2Deg;
    // The axis only decides the sign; the vectors are not projected onto its plane. From x to y
    // around z is 90, from x to -y is -90.
    return glm::dot(axis, glm::cross(a, b)) < 0 ? -ang : ang;
}

// e approximates exp(-x), which keeps large time steps stable. From 0 to 10 at rest, with
// smoothTime 1 and dt 0.1, e is about 0.819, the result about 0.17 and the new velocity about
// 3.28.
float smoothApproach(float current, float target, float& velocity, float smoothTime, float dt) {
    const float T = std::max(0.0001f, smoothTime);
    const float w = 2.0f / T;
    const float x = w * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float c = current - target;
    const float t = (velocity + w * c) * dt;
    velocity = (velocity - w * t) * e;
    float result = target + (c + t) * e;
    // A step that passes the target lands on it and drops the velocity, which would otherwise
    // carry the value on.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0;
    }
    return result;
}

Vector3 smoothApproach(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime, float dt) {
    const float T = std::max(0.0001f, smoothTime);
    const float w = 2.0f / T;
    const float x = w * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 c = current - target;
    const Vector3 t = (velocity + w * c) * dt;
    velocity = (velocity - w * t) * e;
    Vector3 result = target + (c + t) * e;
    // The target is passed when the overshoot points the same way as the original gap; the vector
    // is snapped as a whole, not per component.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = Vector3(0);
    }
    return result;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerpClamped(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// floor wraps negative values upwards: repeat(-30, 360) is 330. length must be positive; the clamp
// absorbs rounding.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Takes the shorter way round, above -180 and up to 180: from 350 to 10 is 20, from 10 to 350 is
// -20.
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

Vector3 normalizedOrZero(const Vector3& v) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : Vector3(0);
}

}  // namespace engine

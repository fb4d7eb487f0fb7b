#pragma once
// A perspective camera. Looks down its object's forward (+z) with +y up, like every object.
// The main camera is the first enabled camera tagged "MainCamera", else the first enabled camera.
// World-to-viewport mapping works headless (the screen keeps its default size).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class Camera : public Component {
public:
    // Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 500;
    Color backgroundColor{0.55f, 0.78f, 0.95f, 1.0f};
    // Distance fog towards the background colour; fogEnd <= fogStart switches it off.
    float fogStart = 0;
    float fogEnd = 0;

    static void reflect(Reflector<Camera>& r) {
        r.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("fogStart", &Camera::fogStart)
            .field("fogEnd", &Camera::fogEnd);
    }

    static Camera* main();

    void setFieldOfView(float degrees) { fieldOfView = degrees; }
    float aspect() const;
    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // Viewport position of a world point: x, y from 0 to 1 with the origin bottom left; z is the
    // distance in front of the camera (negative behind it).
    Vector3 worldToViewportPoint(const Vector3& world) const;
    // The same in screen pixels.
    Vector3 worldToScreenPoint(const Vector3& world) const;
    // The world point at a viewport position and a distance in front of the camera.
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

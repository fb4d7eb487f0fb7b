/*
 * Works out matrices and point mappings from the transform, the lens fields and the screen on each
 * call, with nothing cached. viewportToWorldPoint undoes worldToViewportPoint by trigonometry
 * rather than by inverting the matrix, so a change to the projection has to be made in both.
 * Enabling and disabling keep the camera in the RenderWorld's set.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(Camera);

Camera* Camera::main() {
    Scene* s = Scene::current();
    if (!s) return nullptr;
    RenderWorld* world = s->findSystem<RenderWorld>();
    return world ? world->mainCamera() : nullptr;
}

float Camera::aspect() const { return Screen::aspect(); }

Matrix4 Camera::viewMatrix() const {
    // Camera space has +z forward; GL eye space looks down -z, hence the flip.
    const Matrix4 world = glm::translate(Matrix4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(world);
}

Matrix4 Camera::projectionMatrix() const {
    return glm::perspective(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    const glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
    const float depth = glm::dot(world - transform().position(), transform().forward());
    // For a point in the camera's own plane w is zero and the division would blow up, so the
    // viewport's centre is returned.
    if (std::abs(clip.w) < 1e-9f) return Vector3(0.5f, 0.5f, depth);
    const Vector3 ndc = Vector3(clip) / clip.w;
    return Vector3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth);
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    const Vector3 v = worldToViewportPoint(world);
    return Vector3(v.x * Screen::width(), v.y * Screen::height(), v.z);
}

Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
    // Half the visible height at that depth: 60 degrees and a depth of 10 give tan 30° × 10, about
    // 5.77, so viewport y = 1 lies 5.77 above the axis.
    const float halfH = std::tan(fieldOfView * kDeg2Rad * 0.5f) * viewport.z;
    const float halfW = halfH * aspect();
    const Vector3 local((viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z);
    return transform().position() + transform().rotation() * local;
}

void Camera::onEnable() { scene()->system<RenderWorld>().cameras.add(this); }
void Camera::onDisable() { scene()->system<RenderWorld>().cameras.remove(this); }

}  // namespace engine

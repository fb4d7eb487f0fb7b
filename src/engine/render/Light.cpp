/*
 * Lists the light in its scene's RenderWorld only while enabled; both hooks pass the same pointer,
 * so no entry outlives it.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(Light);

Vector3 Light::direction() const { return glm::normalize(transform().forward()); }
void Light::onEnable() { scene()->system<RenderWorld>().lights.add(this); }
void Light::onDisable() { scene()->system<RenderWorld>().lights.remove(this); }

}  // namespace engine

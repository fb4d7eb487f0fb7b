/*
 * Lists enabled renderers in RenderWorld and reads mesh names from JSON.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(MeshRenderer);

void FieldCodec<PrimitiveType>::read(const nlohmann::json& j, PrimitiveType& out, ReadContext& ctx) {
    // The type test comes first because get<std::string>() throws on a JSON value that isn't a
    // string.
    if (!j.is_string() || !primitiveFromName(j.get<std::string>(), out))
        ctx.fail("expected a mesh: box, sphere, capsule, cylinder, cone, plane, roundedbox or quad");
}

void MeshRenderer::onEnable() { scene()->system<RenderWorld>().meshes.add(this); }
void MeshRenderer::onDisable() { scene()->system<RenderWorld>().meshes.remove(this); }

}  // namespace engine

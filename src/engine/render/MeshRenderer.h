#pragma once
// Draws one primitive mesh with a material at its object's placement. Renderers of the same mesh are
// drawn together in one instanced draw call.
//   { "type": "MeshRenderer", "mesh": "capsule", "material": "material:skin" }
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

template <> struct FieldCodec<PrimitiveType> {
    static void read(const nlohmann::json& j, PrimitiveType& out, ReadContext& ctx);
    static void remap(PrimitiveType&, const RemapContext&) {}
    static nlohmann::json write(const PrimitiveType& t) { return primitiveName(t); }
};

class MeshRenderer : public Component {
public:
    PrimitiveType mesh = PrimitiveType::Box;
    Material material;

    static void reflect(Reflector<MeshRenderer>& r) {
        r.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material);
    }

    const Material& getMaterial() const { return material; }
    void setMaterial(const Material& m) { material = m; }
    void setColor(const Color& c) { material.color = c; }
    void setEmission(const Color& c) { material.emission = c; }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

#pragma once
// A surface: base colour (alpha below 1 draws it see-through) and emission added after lighting.
// In JSON a material is "material:<name>" from content/materials.json, a colour "#RRGGBB", or an object
//   { "color": "#e04040", "emission": "#200000", "unlit": false }
// and it may be swapped on a renderer at run time (MeshRenderer::setMaterial).
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/FieldCodec.h"

namespace engine {

struct Material {
    std::string name;  // library name, empty for inline materials
    Color color{1.0f};
    Color emission{0.0f, 0.0f, 0.0f, 0.0f};
    // Ignores the light (effects, glowing pickups).
    bool unlit = false;

    bool transparent() const { return color.a < 0.999f; }
    bool operator==(const Material& o) const {
        return color == o.color && emission == o.emission && unlit == o.unlit;
    }
};

class MaterialLibrary {
public:
    // The named material of content/materials.json; false when there is none.
    static bool find(const std::string& name, Material& out);
    static void add(const std::string& name, const Material& material);
    static void reset();
};

template <> struct FieldCodec<Material> {
    static void read(const nlohmann::json& j, Material& out, ReadContext& ctx);
    static void remap(Material&, const RemapContext&) {}
    static nlohmann::json write(const Material& m);
};

}  // namespace engine

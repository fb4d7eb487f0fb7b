/*
 * Turns JSON into materials and back, and keeps the named ones in one process-wide table. The
 * table fills from materials.json on the first find() or add(), and reset() empties it so that the
 * next call reads the file again. Material values in content come through the codec's read(),
 * which resolves a "material:" reference by copying the table's entry, so later changes to the
 * table don't reach materials already read.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

struct LibraryState {
    std::map<std::string, Material> materials;
    bool loaded = false;
};

LibraryState& state() {
    static LibraryState s;
    return s;
}

// Fields absent from the object keep what out already holds, so callers pass a fresh Material.
void readInline(const nlohmann::json& j, Material& out, ReadContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        ReadContext::Scope scope(ctx, key);
        if (key == "color")
            FieldCodec<Vector4>::read(value, out.color, ctx);
        else if (key == "emission")
            FieldCodec<Vector4>::read(value, out.emission, ctx);
        else if (key == "unlit")
            FieldCodec<bool>::read(value, out.unlit, ctx);
        else if (key == "name")
            FieldCodec<std::string>::read(value, out.name, ctx);
        else
            ctx.fail("unknown material field \"" + key + "\"");
    }
}

void ensureLoaded() {
    LibraryState& s = state();
    if (s.loaded) return;
    // Set before reading, so a missing or malformed file is tried once, not at each lookup.
    s.loaded = true;
    const std::string file = Paths::content("materials.json");
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Parses without exceptions (errors give a discarded value) and accepts comments in the file.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("materials") || !doc["materials"].is_object()) {
        logError("{}: expected {{ \"materials\": {{ name: material }} }}", file);
        return;
    }
    for (const auto& [name, value] : doc["materials"].items()) {
        ReadContext ctx;
        ctx.file = file;
        // Caught per entry: a bad material is logged and left out while the rest still load.
        try {
            Material m;
            ReadContext::Scope scope(ctx, name);
            if (value.is_object())
                readInline(value, m, ctx);
            else
                FieldCodec<Vector4>::read(value, m.color, ctx);
            // The key wins over a "name" field inside the entry.
            m.name = name;
            s.materials[name] = m;
        } catch (const ContentError& e) {
            logError("{}", e.what());
        }
    }
}

}  // namespace

bool MaterialLibrary::find(const std::string& name, Material& out) {
    ensureLoaded();
    auto it = state().materials.find(name);
    if (it == state().materials.end()) return false;
    out = it->second;
    return true;
}

void MaterialLibrary::add(const std::string& name, const Material& material) {
    // Loading first keeps a later load from overwriting the added material with the file's entry.
    ensureLoaded();
    Material m = material;
    m.name = name;
    state().materials[name] = m;
}

void MaterialLibrary::reset() {
    state().materials.clear();
    state().loaded = false;
}

void FieldCodec<Material>::read(const nlohmann::json& j, Material& out, ReadContext& ctx) {
    if (j.is_object()) {
        out = Material{};
        readInline(j, out, ctx);
        return;
    }
    if (j.is_string() && j.get<std::string>().rfind("material:", 0) == 0) {
        // The prefix is 9 characters long: "material:skin" looks up "skin".
        const std::string name = j.get<std::string>().substr(9);
        if (!MaterialLibrary::find(name, out)) ctx.fail("unknown material \"" + name + "\"");
        return;
    }
    out = Material{};
    FieldCodec<Vector4>::read(j, out.color, ctx);
}

nlohmann::json FieldCodec<Material>::write(const Material& m) {
    if (!m.name.empty()) return "material:" + m.name;
    nlohmann::json j = {{"color", FieldCodec<Vector4>::write(m.color)}};
    // Default values are left out; read() starts from a default Material, so they come back the
    // same.
    if (m.emission != Color(0, 0, 0, 0)) j["emission"] = FieldCodec<Vector4>::write(m.emission);
    if (m.unlit) j["unlit"] = true;
    return j;
}

}  // namespace engine

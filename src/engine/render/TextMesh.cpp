/*
 * Reads text alignment and font style from JSON and keeps enabled TextMesh components listed in
 * the scene's RenderWorld.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(TextMesh);

void FieldCodec<TextAnchor>::read(const nlohmann::json& j, TextAnchor& out, ReadContext& ctx) {
    // The range is checked before the cast, because TextAnchor has just the values 0 to 8 and they
    // index the name table.
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < 9) {
        out = static_cast<TextAnchor>(j.get<int>());
        return;
    }
    if (!j.is_string() || !textAnchorFromName(j.get<std::string>(), out))
        ctx.fail("expected an alignment such as \"middle-center\" or \"upper-left\"");
}

void FieldCodec<FontStyle>::read(const nlohmann::json& j, FontStyle& out, ReadContext& ctx) {
    const std::string s = j.is_string() ? j.get<std::string>() : "";
    if (s == "normal") out = FontStyle::Normal;
    else if (s == "bold") out = FontStyle::Bold;
    else ctx.fail("expected a font style: normal or bold");
}

// Registers a raw pointer, so onDisable must take it out again before the component goes away.
void TextMesh::onEnable() { scene()->system<RenderWorld>().texts.add(this); }
void TextMesh::onDisable() { scene()->system<RenderWorld>().texts.remove(this); }

}  // namespace engine

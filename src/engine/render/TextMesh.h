#pragma once
// Text in the 3D world (the multiplier over the gold box): drawn at its object's position, facing
// the camera, `characterSize` world units per line, with an outline so that it reads over anything.
#include <string>

#include "engine/core/Math.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

template <> struct FieldCodec<TextAnchor> {
    static void read(const nlohmann::json& j, TextAnchor& out, ReadContext& ctx);
    static void remap(TextAnchor&, const RemapContext&) {}
    static nlohmann::json write(const TextAnchor& a) { return textAnchorName(a); }
};

template <> struct FieldCodec<FontStyle> {
    static void read(const nlohmann::json& j, FontStyle& out, ReadContext& ctx);
    static void remap(FontStyle&, const RemapContext&) {}
    static nlohmann::json write(const FontStyle& s) { return s == FontStyle::Bold ? "bold" : "normal"; }
};

class TextMesh : public Component {
public:
    std::string text;
    float characterSize = 0.5f;
    Color color{1.0f};
    Color outlineColor{0.1f, 0.1f, 0.15f, 1.0f};
    // Outline thickness as a fraction of the line height (0: none).
    float outline = 0.08f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Bold;
    // Turn to face the camera (otherwise the text lies in the object's x-y plane).
    bool billboard = true;

    static void reflect(Reflector<TextMesh>& r) {
        r.field("text", &TextMesh::text)
            .field("characterSize", &TextMesh::characterSize)
            .field("color", &TextMesh::color)
            .field("outlineColor", &TextMesh::outlineColor)
            .field("outline", &TextMesh::outline)
            .field("anchor", &TextMesh::anchor)
            .field("fontStyle", &TextMesh::fontStyle)
            .field("billboard", &TextMesh::billboard)
            .method("setText", &TextMesh::setText);
    }

    void setText(const std::string& t) { text = t; }
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

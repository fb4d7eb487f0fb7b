#include "engine/widgets/Text.h"

#include "engine/widgets/UiGeometry.h"

namespace engine {

KNOCKOUT_COMPONENT(Text);

TextStyle Text::style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.fontStyle = fontStyle;
    s.alignment = alignment;
    s.lineSpacing = lineSpacing;
    s.wrap = wrap;
    s.outline = outlineWidth;
    return s;
}

Vector2 Text::preferredSize() {
    RectTransform* rt = rectTransform();
    const UiRect r = rt ? rt->rect() : UiRect{};
    layoutText(text, style(), r.min(), r.size(), 1.0f, block_);
    return block_.size;
}

void Text::buildGeometry(UiGeometry& out) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const UiRect r = rt->rect();
    layoutText(text, style(), r.min(), r.size(), out.pixelScale(), block_);
    const Color fill = color * tint;
    const Color outline(Vector3(outlineColor), outlineColor.a * fill.a);
    auto emit = [&](const GlyphQuad& g, Vector2 offset, const Color& c) {
        UiGeometry::Quad q;
        q.rect = UiRect{g.min.x + offset.x, g.min.y + offset.y, g.max.x - g.min.x, g.max.y - g.min.y};
        q.shape = q.rect;
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color = c;
        q.mode = UiMode::Glyph;
        out.add(q);
    };
    if (shadowOffset != Vector2(0.0f)) {
        const Color shadow(Vector3(shadowColor), shadowColor.a * fill.a);
        for (const GlyphQuad& g : block_.quads)
            if (g.outline == (outlineWidth > 0)) emit(g, shadowOffset, shadow);
    }
    for (const GlyphQuad& g : block_.quads) emit(g, Vector2(0.0f), g.outline ? outline : fill);
}

}  // namespace engine

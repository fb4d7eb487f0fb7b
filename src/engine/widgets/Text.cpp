/*
 * Turns a string into glyph quads inside the object's rectangle and caches the layouts between
 * frames. Drawing and measuring both go through laidOut, which first asks fittedSize for the font
 * size and then reuses or refills one of two cached layouts. They are kept apart because drawing
 * works at the canvas's pixel scale and measuring at scale 1; sharing one would make the two
 * callers evict each other's result.
 */
#include "engine/widgets/Text.h"

#include <algorithm>

#include "engine/widgets/UiGeometry.h"

namespace engine {

KNOCKOUT_COMPONENT(Text);

TextStyle Text::style(float size) const {
    TextStyle s;
    s.fontSize = size;
    s.fontStyle = fontStyle;
    s.alignment = alignment;
    s.lineSpacing = lineSpacing;
    s.wrap = wrap;
    s.outline = outlineWidth;
    return s;
}

// Text width grows with the font size, so one proportional step gets close; a few 5 % steps finish.
float Text::fittedSize(const UiRect& r, float pixelScale) {
    if (!bestFit) return fontSize;
    if (fitText_ == text && fitFontSize_ == fontSize && fitRect_ == r.size()) return fitSize_;
    float size = fontSize;
    for (int i = 0; i < 8; ++i) {
        layoutText(text, style(size), r.min(), r.size(), pixelScale, block_);
        const Vector2 used = block_.size;
        // The 0.01 slack keeps rounding from costing another step. The block from the last trial
        // is scratch: laidOut lays the text out again at the returned size.
        if ((used.x <= r.width + 0.01f && used.y <= r.height + 0.01f) || size <= minFontSize) break;
        const float ratio = std::min(used.x > r.width ? r.width / used.x : 1.0f, used.y > r.height ? r.height / used.y : 1.0f);
        // With a width of 200, a text 250 wide at size 40 goes straight to 32. One 202 wide would
        // shrink by just 1 %, so the 5 % step takes it to 38 instead.
        size = std::max(minFontSize, std::min(size * ratio, size * 0.95f));
    }
    fitText_ = text;
    fitFontSize_ = fontSize;
    fitRect_ = r.size();
    fitSize_ = size;
    return size;
}

float Text::shownFontSize() {
    RectTransform* rt = rectTransform();
    return fittedSize(rt ? rt->rect() : UiRect{}, 1.0f);
}

const TextBlock& Text::laidOut(Layout& l, const UiRect& r, float scale) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    const TextStyle s = style(fittedSize(r, scale));
    // The cached quads hold atlas coordinates, so a cleared atlas makes them stale even when the
    // text is unchanged.
    if (l.valid && l.text == text && l.style == s && l.rectMin == r.min() && l.rectSize == r.size() &&
        l.scale == scale && l.atlasClears == atlas.clears())
        return l.block;
    layoutText(text, s, r.min(), r.size(), scale, l.block, atlas);
    ++layouts_;
    l.text = text;
    l.style = s;
    l.rectMin = r.min();
    l.rectSize = r.size();
    l.scale = scale;
    l.atlasClears = atlas.clears();
    l.valid = true;
    return l.block;
}

Vector2 Text::preferredSize() {
    RectTransform* rt = rectTransform();
    const UiRect r = rt ? rt->rect() : UiRect{};
    return laidOut(measured_, r, 1.0f).size;
}

void Text::buildGeometry(UiGeometry& out) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const UiRect r = rt->rect();
    const TextBlock& block = laidOut(drawn_, r, out.pixelScale());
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
        // With an outline, its wider quads alone cast the shadow; otherwise the fill quads do, so
        // the two layers don't darken each other. Shadows go out first to lie behind the text.
        for (const GlyphQuad& g : block.quads)
            if (g.outline == (outlineWidth > 0)) emit(g, shadowOffset, shadow);
    }
    for (const GlyphQuad& g : block.quads) emit(g, Vector2(0.0f), g.outline ? outline : fill);
}

}  // namespace engine

/*
 * Checks text layout, UTF-8 decoding and the drawing of sprites from JSON. The layout tests go
 * through a helper that fills a TextBlock with glyph quads in layout units, where y grows upwards;
 * they are skipped when the glyph atlas has no font. Glyphs and sprites are both packed into
 * shared atlases, so a span in texture coordinates times the atlas size gives pixels, which is how
 * the tests compare sizes.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Registry.h"
#include "engine/text/Utf8.h"

using namespace engine;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GlyphAtlas::shared().available()) GTEST_SKIP() << "no Hangul font installed";
    }
    TextBlock layout(const std::string& text, TextAnchor align, Vector2 size = {400, 100}, bool wrap = false) {
        TextStyle s;
        s.fontSize = 40;
        s.alignment = align;
        s.wrap = wrap;
        TextBlock b;
        // The box starts at the origin and the scale is 1, so quad positions can be compared with
        // the box size directly.
        layoutText(text, s, Vector2(0.0f), size, 1.0f, b);
        return b;
    }
};

TEST_F(TextLayoutTest, KoreanComesFromTheFontNotReplacementBoxes) {
    // Stricter than the check in SetUp: another Hangul font would get this far and fail here.
    EXPECT_NE(GlyphAtlas::shared().fontPath(FontStyle::Normal).find("Nanum"), std::string::npos);
    const TextBlock b = layout("스테이지 12", TextAnchor::MiddleLeft);
    EXPECT_EQ(b.quads.size(), 6u) << "four syllables and two digits; the space has no ink";
    for (uint32_t c : {0xC2A4u, 0xD14Cu, 0xC774u, 0xC9C0u})
        EXPECT_TRUE(GlyphAtlas::shared().glyph(FontKey{FontStyle::Normal, 40, 0}, c).provided);
    EXPECT_GT(b.size.x, 100);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInItsBox) {
    const TextBlock left = layout("Stage", TextAnchor::MiddleLeft);
    const TextBlock centre = layout("Stage", TextAnchor::MiddleCenter);
    const TextBlock right = layout("Stage", TextAnchor::LowerRight);
    const TextBlock top = layout("Stage", TextAnchor::UpperCenter);
    EXPECT_NEAR(left.quads.front().min.x, 0, 6);
    EXPECT_NEAR(centre.quads.front().min.x, (400 - centre.size.x) / 2, 6);
    EXPECT_NEAR(right.quads.back().max.x, 400, 6);
    EXPECT_LT(right.quads.front().min.y, 15) << "lower: near the bottom";
    EXPECT_GT(top.quads.front().max.y, 80) << "upper: near the top";
}

TEST_F(TextLayoutTest, LineBreaksAndWordWrap) {
    EXPECT_EQ(layout("first\nsecond", TextAnchor::UpperLeft).lines, 2);
    const TextBlock wrapped = layout("touch and drag to move the fighter", TextAnchor::UpperLeft, {200, 300}, true);
    EXPECT_GE(wrapped.lines, 3);
    for (const GlyphQuad& q : wrapped.quads) EXPECT_LE(q.max.x, 205);
    // Without wrapping the same text stays on one line and may run past the box; only a newline
    // breaks it.
    EXPECT_EQ(layout("touch and drag to move the fighter", TextAnchor::UpperLeft, {200, 300}).lines, 1);
}

TEST_F(TextLayoutTest, OutlinesComeFirstAndRasterSizeFollowsTheScale) {
    TextStyle s;
    s.fontSize = 30;
    s.outline = 3;
    TextBlock b;
    layoutText("AB", s, Vector2(0.0f), Vector2(200, 60), 2.0f, b);
    // Outlines of A and B, then their fills, so the fills are drawn on top. Quads 0 and 2
    // therefore belong to the same letter and their widths can be compared.
    ASSERT_EQ(b.quads.size(), 4u);
    EXPECT_TRUE(b.quads[0].outline);
    EXPECT_TRUE(b.quads[1].outline);
    EXPECT_FALSE(b.quads[2].outline);
    EXPECT_GT(b.quads[0].max.x - b.quads[0].min.x, b.quads[2].max.x - b.quads[2].min.x);
    // Rendered at 60 px (30 units x 2), so a quad in units is half its bitmap in pixels.
    const float w = (b.quads[2].uvMax.x - b.quads[2].uvMin.x) * GlyphAtlas::kSize;
    EXPECT_NEAR(b.quads[2].max.x - b.quads[2].min.x, w / 2, 1e-3);
}

TEST(Utf8Test, DecodesAndReplacesIllFormedBytes) {
    using engine::text::nextCodepoint;
    // One ASCII byte, a three-byte syllable, a byte that is not valid in UTF-8, and a three-byte
    // sequence cut short by the end of the string. The index moves to 1, 4, 5 and 7, so the cut
    // sequence yields one replacement for both its bytes.
    const std::string s = "A\xED\x95\x9C\xFF\xE2\x82";
    size_t i = 0;
    EXPECT_EQ(nextCodepoint(s, i), 0x41u);
    EXPECT_EQ(nextCodepoint(s, i), 0xD55Cu);
    EXPECT_EQ(nextCodepoint(s, i), 0xFFFDu);
    EXPECT_EQ(nextCodepoint(s, i), 0xFFFDu);
    EXPECT_EQ(i, s.size());
}

TEST(SpriteTest, ShapesAreDrawnAntiAliasedWithYUp) {
    const Sprite s = SpriteLibrary::draw("dot", Json::parse(R"({"size": [20, 10], "shapes": [
        {"circle": [5, 5, 4], "color": "#ff0000"}, {"rect": [12, 0, 8, 3], "color": "#00ff00"}]})"));
    // Rows are stored from the top while shapes count y from the bottom, so the row is flipped.
    // For (15, 1) in this 20 x 10 picture it is row 8, byte (8 x 20 + 15) x 4 = 700.
    auto px = [&](int x, int yUp) { return &s.rgba[(static_cast<size_t>(s.height - 1 - yUp) * s.width + x) * 4]; };
    EXPECT_EQ(px(5, 5)[0], 255);
    EXPECT_EQ(px(5, 5)[3], 255);
    EXPECT_EQ(px(0, 9)[3], 0);
    EXPECT_EQ(px(15, 1)[1], 255) << "the green bar lies along the bottom";
    EXPECT_EQ(px(15, 8)[3], 0);
    // The circle's edge crosses this pixel: its nearest corner is 3.6 from the centre and its
    // farthest 5, with a radius of 4, so it is partly covered.
    const uint8_t edge = px(8, 7)[3];
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    // A missing size, an unknown shape, a circle without a radius and a picture that is too large
    // are each refused.
    for (const char* bad : {R"({"shapes": []})", R"({"size": [10, 10], "shapes": [{"blob": [1]}]})",
                            R"({"size": [10, 10], "shapes": [{"circle": [1, 2]}]})",
                            R"({"size": [9999, 10], "shapes": []})"})
        EXPECT_THROW(SpriteLibrary::draw("bad", Json::parse(bad)), ContentError) << bad;
}

TEST(SpriteTest, GameIconsDrawFromContentAndPackIntoTheAtlas) {
    SpriteLibrary::reset();
    for (const char* name : {"coin", "heart", "sword", "shield", "star", "gear", "play", "video", "lock"}) {
        SpritePtr s = SpriteLibrary::find(name);
        ASSERT_TRUE(s) << name;
        Vector2 lo, hi;
        ASSERT_TRUE(SpriteAtlas::shared().place(s, lo, hi)) << name;
        // The sprite takes up as many atlas pixels as it is wide, so it is packed without scaling.
        EXPECT_NEAR((hi.x - lo.x) * SpriteAtlas::kSize, s->width, 1e-3);
    }
    // An unknown name gives a null sprite, unlike bad sprite JSON, which throws.
    EXPECT_FALSE(SpriteLibrary::find("no-such-picture"));
}

}  // namespace

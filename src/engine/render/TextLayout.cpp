/*
 * Turns a UTF-8 string into positioned glyph quads. layoutText decodes the text, breakLines splits
 * the code points into measured lines, and emitQuads walks those lines to place the visible
 * glyphs, in an optional outline pass and then a fill pass. Glyph sizes come in atlas pixels and
 * are scaled by k into rectangle units. Decoded text and lines live in one static scratch buffer,
 * so two layouts must not run at the same time. Asking for glyphs can clear a full atlas, which is
 * why a layout may be repeated.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Indexed by the numeric value of TextAnchor, so the order must match the enum.
const char* const kAnchorNames[] = {"upper-left",  "upper-center",  "upper-right", "middle-left", "middle-center",
                                    "middle-right", "lower-left", "lower-center", "lower-right"};

// A half-open range of code points, [begin, end), with its width in rectangle units. The newline
// or space at a break belongs to neither line.
struct Line {
    size_t begin = 0, end = 0;
    float width = 0;
};

struct Scratch {
    std::vector<uint32_t> codepoints;
    std::vector<Line> lines;
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

bool isSpace(uint32_t c) { return c == ' ' || c == '\t'; }

float advanceOf(GlyphAtlas& atlas, const FontKey& key, uint32_t c, uint32_t previous, float unitsPerPixel) {
    return (atlas.glyph(key, c).advance + atlas.kerning(key, previous, c)) * unitsPerPixel;
}

// Breaks greedily at the last space that fits. With maxWidth 50, glyphs 10 wide and no kerning,
// "abc defg" reaches 50 after d; e would make 60, so "abc" is stored with width 30 and the next
// line starts at d.
void breakLines(GlyphAtlas& atlas, const FontKey& key, const std::vector<uint32_t>& cps, float maxWidth,
                bool wrap, float k, std::vector<Line>& lines) {
    lines.clear();
    Line line;
    size_t lastSpace = SIZE_MAX;
    float widthAtSpace = 0;
    uint32_t previous = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t c = cps[i];
        if (c == '\n') {
            line.end = i;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0};
            lastSpace = SIZE_MAX;
            previous = 0;
            continue;
        }
        const float a = advanceOf(atlas, key, c, previous, k);
        // A space does not trigger a break; it may hang past the edge. The test i > line.begin
        // keeps at least one glyph on a line, even one wider than the rectangle.
        if (wrap && line.width + a > maxWidth && i > line.begin && !isSpace(c)) {
            if (lastSpace != SIZE_MAX && lastSpace > line.begin) {
                lines.push_back(Line{line.begin, lastSpace, widthAtSpace});
                line.begin = lastSpace + 1;
                line.width = 0;
                previous = 0;
                // The glyphs since the space move to the new line and are measured again, because
                // the first of them no longer has kerning against the space.
                for (size_t j = line.begin; j < i; ++j) {
                    line.width += advanceOf(atlas, key, cps[j], previous, k);
                    previous = cps[j];
                }
            } else {
                line.end = i;
                lines.push_back(line);
                line = Line{i, i, 0};
                previous = 0;
            }
            lastSpace = SIZE_MAX;
        }
        if (isSpace(c)) {
            lastSpace = i;
            widthAtSpace = line.width;
        }
        line.width += advanceOf(atlas, key, c, previous, k);
        previous = c;
    }
    line.end = cps.size();
    lines.push_back(line);
    // Trailing spaces do not count for alignment.
    for (Line& l : lines) {
        while (l.end > l.begin && isSpace(cps[l.end - 1])) {
            l.width -= atlas.glyph(key, cps[l.end - 1]).advance * k;
            --l.end;
        }
    }
}

void emitQuads(GlyphAtlas& atlas, const FontKey& key, const std::vector<uint32_t>& cps,
               const std::vector<Line>& lines, const TextStyle& style, Vector2 rectMin, Vector2 rectSize, float k,
               float lineHeight, bool outline, std::vector<GlyphQuad>& quads) {
    // The enum runs row by row: MiddleRight is 5, so column 5 % 3 = 2 and row 5 / 3 = 1.
    const int col = static_cast<int>(style.alignment) % 3, row = static_cast<int>(style.alignment) / 3;
    const float total = lineHeight * static_cast<float>(lines.size());
    // y grows upwards, so top is the upper edge of the current line. For a rectangle from 0 to 100
    // and two lines of 20 it starts at 100, 70 or 40.
    float top = rectMin.y + rectSize.y;
    if (row == 1) top = rectMin.y + rectSize.y * 0.5f + total * 0.5f;
    if (row == 2) top = rectMin.y + total;
    const float inv = 1.0f / GlyphAtlas::kSize;
    // The pen advances by the plain glyphs in both passes, so that outline and fill stay aligned.
    FontKey plainKey = key;
    plainKey.outline = 0;
    for (const Line& l : lines) {
        float x = rectMin.x;
        if (col == 1) x = rectMin.x + (rectSize.x - l.width) * 0.5f;
        if (col == 2) x = rectMin.x + rectSize.x - l.width;
        uint32_t previous = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            const uint32_t c = cps[i];
            x += atlas.kerning(plainKey, previous, c) * k;
            const GlyphAtlas::Glyph& g = atlas.glyph(key, c);
            const float advance = atlas.glyph(plainKey, c).advance * k;
            if (g.w > 0) {
                GlyphQuad q;
                q.min = Vector2(x + g.offsetX * k, top - (g.offsetY + static_cast<float>(g.h)) * k);
                q.max = Vector2(q.min.x + static_cast<float>(g.w) * k, top - g.offsetY * k);
                q.uvMin = Vector2(static_cast<float>(g.x) * inv, static_cast<float>(g.y) * inv);
                q.uvMax = Vector2(static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y + g.h) * inv);
                q.outline = outline;
                quads.push_back(q);
            }
            x += advance;
            previous = c;
        }
        top -= lineHeight;
    }
}

}  // namespace

const char* textAnchorName(TextAnchor a) { return kAnchorNames[static_cast<int>(a)]; }

// Ignores case and takes _ or a space for the hyphen, so "Upper_Left" works. On failure out is
// left alone.
bool textAnchorFromName(const std::string& name, TextAnchor& out) {
    std::string n;
    for (char c : name) n += c == '_' || c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "center" || n == "middle") n = "middle-center";
    if (n == "left") n = "middle-left";
    if (n == "right") n = "middle-right";
    for (int i = 0; i < 9; ++i)
        if (n == kAnchorNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

void layoutText(const std::string& text, const TextStyle& style, Vector2 rectMin, Vector2 rectSize,
                float pixelsPerUnit, TextBlock& out, GlyphAtlas& atlas) {
    out.quads.clear();
    out.size = Vector2(0.0f);
    out.lines = 0;
    if (text.empty() || !atlas.available() || style.fontSize <= 0) return;
    FontKey key;
    key.style = style.fontStyle;
    key.pixelSize = std::max(4, static_cast<int>(std::lround(style.fontSize * pixelsPerUnit)));
    // Font size 32 at 1.5 pixels per unit rasterises at 48, so k is 32 / 48 = 0.667. Taking k from
    // the rounded size keeps the text at fontSize.
    const float k = style.fontSize / static_cast<float>(key.pixelSize);
    Scratch& s = scratch();
    s.codepoints.clear();
    engine::text::decodeUtf8(text, s.codepoints);

    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t clearsBefore = atlas.clears();
        out.quads.clear();
        breakLines(atlas, key, s.codepoints, rectSize.x, style.wrap, k, s.lines);
        const FontMetrics m = atlas.metrics(key);
        const float lineHeight = m.lineSkip * style.lineSpacing * k;
        if (style.outline > 0) {
            FontKey outlined = key;
            outlined.outline = std::max(1, static_cast<int>(std::lround(style.outline * pixelsPerUnit)));
            emitQuads(atlas, outlined, s.codepoints, s.lines, style, rectMin, rectSize, k, lineHeight, true, out.quads);
        }
        emitQuads(atlas, key, s.codepoints, s.lines, style, rectMin, rectSize, k, lineHeight, false, out.quads);
        out.lines = static_cast<int>(s.lines.size());
        float widest = 0;
        for (const Line& l : s.lines) widest = std::max(widest, l.width);
        out.size = Vector2(widest, lineHeight * static_cast<float>(s.lines.size()));
        // A full atlas was cleared half-way: the first quads point at forgotten glyphs; lay out again.
        if (atlas.clears() == clearsBefore) break;
    }
}

}  // namespace engine

#pragma once
// Lays UTF-8 text out in a rectangle: line breaks, optional word wrap, horizontal and vertical
// alignment. Output quads are in the rectangle's units with y up; glyphs are rasterised at
// `pixelsPerUnit` times the font size so that text stays sharp at any canvas scale.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };

const char* textAnchorName(TextAnchor a);
bool textAnchorFromName(const std::string& name, TextAnchor& out);

struct TextStyle {
    float fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    bool wrap = false;
    // Outline thickness in the same units as fontSize (0: none).
    float outline = 0;

    bool operator==(const TextStyle&) const = default;
};

struct GlyphQuad {
    Vector2 min, max;      // rectangle units, y up
    Vector2 uvMin, uvMax;  // atlas coordinates 0..1 (uvMin at the bitmap's top-left)
    bool outline = false;
};

struct TextBlock {
    std::vector<GlyphQuad> quads;
    Vector2 size{0.0f};  // extent of the laid-out text
    int lines = 0;
};

// Lays `text` out inside the rectangle (x, y, width, height), with (x, y) its bottom-left corner.
// Reuses `out`'s storage.
void layoutText(const std::string& text, const TextStyle& style, Vector2 rectMin, Vector2 rectSize,
                float pixelsPerUnit, TextBlock& out, GlyphAtlas& atlas = GlyphAtlas::shared());

}  // namespace engine

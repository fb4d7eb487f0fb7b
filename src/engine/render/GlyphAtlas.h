#pragma once
// Text rasterisation: fonts found with fontconfig (a Hangul-capable family, so Korean and English
// share one font), glyphs rendered by SDL2_ttf on demand into one 8-bit atlas image that the GPU
// renderer uploads when it changes. Works without a window (tests lay text out headless).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1 };

struct FontKey {
    FontStyle style = FontStyle::Normal;
    int pixelSize = 24;
    // Outline thickness in pixels (0: the plain glyph).
    int outline = 0;
};

struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineSkip = 0;
    float height = 0;
};

class GlyphAtlas {
public:
    static constexpr int kSize = 2048;

    struct Glyph {
        // Place in the atlas, in pixels.
        int x = 0, y = 0, w = 0, h = 0;
        // Offset of the bitmap's top-left from the pen position on the line's top, pixels (y down).
        float offsetX = 0, offsetY = 0;
        float advance = 0;
        bool provided = false;
    };

    // The shared atlas (created on first use). False when no font could be opened.
    static GlyphAtlas& shared();
    // Starts looking the fonts up (fontconfig reads its whole configuration and cache the first
    // time) on another thread, so that a window can open meanwhile; the atlas picks the result up.
    static void prefetchFonts();

    bool available() const { return available_; }
    const std::string& fontPath(FontStyle style) const { return paths_[static_cast<int>(style)]; }
    // A glyph of a font, rasterised on first use. Missing characters come back with provided false
    // and the advance of the font's replacement box.
    const Glyph& glyph(const FontKey& key, uint32_t codepoint);
    FontMetrics metrics(const FontKey& key);
    float kerning(const FontKey& key, uint32_t previous, uint32_t codepoint);

    const uint8_t* pixels() const { return pixels_.data(); }
    // Bumped whenever pixels change; cleared completely (and every glyph forgotten) when full.
    uint64_t revision() const { return revision_; }
    uint64_t clears() const { return clears_; }
    // Rows [dirtyTop, dirtyBottom) changed since markClean().
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void markClean() { dirtyTop_ = kSize, dirtyBottom_ = 0; }
    // Rows [0, usedBottom) hold glyphs; the rest is still empty.
    int usedBottom() const { return shelfY_ + shelfH_; }

    // Fonts held open at once (one per style, size and outline in use).
    static constexpr size_t kMaxOpenFonts = 12;
    size_t openFonts() const { return fonts_.size(); }

    ~GlyphAtlas();

private:
    GlyphAtlas();
    struct FontHandle;
    FontHandle* font(const FontKey& key);
    bool reserve(int w, int h, int& x, int& y);
    void clearAll();

    bool available_ = false;
    std::string paths_[2];
    std::unordered_map<uint64_t, std::unique_ptr<FontHandle>> fonts_;
    uint64_t fontUses_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int dirtyTop_ = kSize, dirtyBottom_ = 0;
    uint64_t revision_ = 0;
    uint64_t clears_ = 0;
};

}  // namespace engine

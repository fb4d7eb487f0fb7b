/*
 * Finds fonts through fontconfig, draws single glyphs with SDL_ttf and packs their coverage into
 * one square single-channel bitmap. glyph() is the main path: it looks in the cache, and on a miss
 * opens the font, renders, trims, gets a place from reserve() and copies the alpha in. Changed
 * rows widen a dirty band and raise a revision number. When the bitmap is full everything in it is
 * dropped and packing starts again, so positions taken earlier no longer hold. prefetchFonts()
 * helps only if it runs before the first shared(), whose constructor collects its result.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <future>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {
namespace {

// The game's look uses a rounded Hangul family; any Hangul-capable sans-serif does when it is absent.
const char* const kPreferredFamily = "NanumSquareRound";

bool coversHangul(FcPattern* font) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 0xAC00);
}

// Returns an empty string when the best match lacks Hangul. Fontconfig answers with the nearest
// font it has even if the family is not installed, so the coverage test is what lets findFont()
// move on to its next pattern.
std::string matchFont(const std::string& pattern) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!p) return {};
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, p, &result);
    std::string file;
    if (font) {
        FcChar8* path = nullptr;
        // The path belongs to the pattern, so it is copied into the string before the pattern is
        // destroyed.
        if (coversHangul(font) && FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(p);
    return file;
}

// Goes from strict to loose: the wanted family with its weight, then any Korean sans-serif with
// that weight, then one of any weight.
std::string findFont(FontStyle style, const std::string& family) {
    const char* weight = style == FontStyle::Bold ? ":weight=bold" : ":weight=regular";
    std::string file = matchFont(family + weight);
    if (file.empty()) file = matchFont(std::string("sans-serif:lang=ko") + weight);
    if (file.empty()) file = matchFont("sans-serif:lang=ko");
    return file;
}

using FontPaths = std::array<std::string, 2>;

FontPaths findFonts(const std::string& family) {
    return {findFont(FontStyle::Normal, family), findFont(FontStyle::Bold, family)};
}

// Holds the pending lookup between prefetchFonts() and the constructor; it is valid only while a
// result waits to be collected.
std::future<FontPaths>& fontLookup() {
    static std::future<FontPaths> lookup;
    return lookup;
}

// Packs the key into separate bit fields: size in bits 0 to 15, outline in 32 to 39, style from 40
// up. Size 24 with outline 2 gives (2 << 32) | 24.
uint64_t fontId(const FontKey& k) {
    return (static_cast<uint64_t>(k.style) << 40) | (static_cast<uint64_t>(k.outline & 0xff) << 32) |
           static_cast<uint64_t>(k.pixelSize & 0xffff);
}

// Code points need 21 bits, so the font id is moved up by 21 and the two never overlap.
uint64_t glyphId(const FontKey& k, uint32_t cp) { return (fontId(k) << 21) ^ (static_cast<uint64_t>(cp) & 0x1fffff); }

}  // namespace

struct GlyphAtlas::FontHandle {
    TTF_Font* font = nullptr;
    uint64_t lastUse = 0;
    ~FontHandle() {
        if (font) TTF_CloseFont(font);
    }
};

void GlyphAtlas::prefetchFonts() {
    if (fontLookup().valid()) return;
    // The setting is read here on the calling thread; only the fontconfig search runs on the
    // worker.
    fontLookup() = std::async(std::launch::async, findFonts, Settings::get("font-family", kPreferredFamily));
}

GlyphAtlas& GlyphAtlas::shared() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        logError("text: SDL_ttf failed to start: {}", TTF_GetError());
        return;
    }
    // get() waits if the search is still running and leaves the future invalid.
    const FontPaths found = fontLookup().valid() ? fontLookup().get() : findFonts(Settings::get("font-family", kPreferredFamily));
    paths_[0] = found[0];
    paths_[1] = found[1];
    if (paths_[0].empty()) {
        logError("text: no font with Hangul found through fontconfig (install fonts-nanum); texts stay empty");
        return;
    }
    // Without a bold face, bold text uses the regular file, so both paths are filled once
    // available_ is set.
    if (paths_[1].empty()) paths_[1] = paths_[0];
    available_ = true;
    logInfo("text: fonts {} and {}", paths_[0], paths_[1]);
}

GlyphAtlas::~GlyphAtlas() { fonts_.clear(); }

// The pointer stays good until its entry is evicted, so use it at once and don't store it. A font
// that failed to open is cached too, with a null TTF_Font, which spares a new attempt and log line
// on each call; callers must test both pointers.
GlyphAtlas::FontHandle* GlyphAtlas::font(const FontKey& key) {
    if (!available_) return nullptr;
    const uint64_t id = fontId(key);
    auto it = fonts_.find(id);
    if (it != fonts_.end()) {
        it->second->lastUse = ++fontUses_;
        return it->second.get();
    }
    // Every size is a font file held open: keep the most recently used ones only, or each resize of
    // the window would open more of them until no file can be opened at all.
    if (fonts_.size() >= kMaxOpenFonts) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(),
                                       [](const auto& a, const auto& b) { return a.second->lastUse < b.second->lastUse; });
        fonts_.erase(oldest);
    }
    auto handle = std::make_unique<FontHandle>();
    handle->lastUse = ++fontUses_;
    const int px = std::clamp(key.pixelSize, 4, 512);
    handle->font = TTF_OpenFont(paths_[static_cast<int>(key.style)].c_str(), px);
    if (!handle->font) {
        logError("text: cannot open {} at {} px: {}", paths_[static_cast<int>(key.style)], px, TTF_GetError());
    } else {
        TTF_SetFontHinting(handle->font, TTF_HINTING_LIGHT);
        if (key.outline > 0) TTF_SetFontOutline(handle->font, key.outline);
    }
    FontHandle* raw = handle.get();
    fonts_.emplace(id, std::move(handle));
    return raw;
}

// Measured without the outline, so outlined and plain text of one size get the same line layout.
FontMetrics GlyphAtlas::metrics(const FontKey& key) {
    FontKey plain = key;
    plain.outline = 0;
    FontHandle* f = font(plain);
    if (!f || !f->font) return {};
    FontMetrics m;
    m.ascent = static_cast<float>(TTF_FontAscent(f->font));
    m.descent = static_cast<float>(TTF_FontDescent(f->font));
    m.lineSkip = static_cast<float>(TTF_FontLineSkip(f->font));
    m.height = static_cast<float>(TTF_FontHeight(f->font));
    return m;
}

// A previous code point of 0 means there is no left neighbour, hence no kerning.
float GlyphAtlas::kerning(const FontKey& key, uint32_t previous, uint32_t cp) {
    FontKey plain = key;
    plain.outline = 0;
    FontHandle* f = font(plain);
    if (!f || !f->font || previous == 0) return 0;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, previous, cp));
}

// Packs in shelves: glyphs go left to right, and a shelf is as high as its tallest glyph. One
// pixel is left free after each, so a 10 wide glyph placed at x 0 puts the next at 11.
bool GlyphAtlas::reserve(int w, int h, int& x, int& y) {
    if (w > kSize || h > kSize) return false;
    if (shelfX_ + w > kSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// Marks all rows dirty, since old glyphs must vanish from any copy of the bitmap, and invalidates
// every Glyph reference handed out before.
void GlyphAtlas::clearAll() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = shelfH_ = 0;
    dirtyTop_ = 0;
    dirtyBottom_ = kSize;
    ++revision_;
    ++clears_;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(const FontKey& key, uint32_t cp) {
    const uint64_t id = glyphId(key, cp);
    auto it = glyphs_.find(id);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    FontHandle* f = font(key);
    FontKey plainKey = key;
    plainKey.outline = 0;
    // The advance comes from the plain font, so an outline drawn behind its text keeps the same
    // spacing.
    FontHandle* plain = key.outline > 0 ? font(plainKey) : f;
    if (f && f->font && plain && plain->font) {
        g.provided = TTF_GlyphIsProvided32(plain->font, cp) != 0;
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(plain->font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
            g.advance = static_cast<float>(advance);
        // Spaces and control characters get an advance but no pixels.
        SDL_Surface* s = cp > 0x20 ? TTF_RenderGlyph32_Blended(f->font, cp, SDL_Color{255, 255, 255, 255}) : nullptr;
        if (s) {
            // In this format the alpha byte is the fourth of each pixel in memory on little-endian
            // machines, which the + 3 below relies on.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                // Trim to the inked box so the atlas holds only pixels that matter.
                const auto* px = static_cast<const uint8_t*>(rgba->pixels);
                int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
                for (int y = 0; y < rgba->h; ++y)
                    for (int x = 0; x < rgba->w; ++x)
                        if (px[y * rgba->pitch + x * 4 + 3] > 0) {
                            x0 = std::min(x0, x), x1 = std::max(x1, x);
                            y0 = std::min(y0, y), y1 = std::max(y1, y);
                        }
                if (x1 >= x0) {
                    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
                    int ax, ay;
                    if (!reserve(w, h, ax, ay)) {
                        logWarn("text: glyph atlas full; starting it afresh");
                        clearAll();
                        reserve(w, h, ax, ay);
                    }
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            pixels_[static_cast<size_t>(ay + y) * kSize + static_cast<size_t>(ax + x)] =
                                px[(y0 + y) * rgba->pitch + (x0 + x) * 4 + 3];
                    g.x = ax, g.y = ay, g.w = w, g.h = h;
                    // An outlined glyph's surface is larger by the outline on each side;
                    // subtracting it lines the ink up with the plain glyph. With outline 2, ink
                    // starting at column 0 gets offset -2.
                    g.offsetX = static_cast<float>(x0 - key.outline);
                    g.offsetY = static_cast<float>(y0 - key.outline);
                    dirtyTop_ = std::min(dirtyTop_, ay);
                    // The bottom is exclusive: a glyph 12 high at row 30 dirties rows 30 up to,
                    // not including, 42.
                    dirtyBottom_ = std::max(dirtyBottom_, ay + h);
                    ++revision_;
                }
                SDL_FreeSurface(rgba);
            }
        }
    }
    // Glyphs without ink or that failed to render are stored as well, so they are not tried again
    // until the atlas is cleared.
    return glyphs_.emplace(id, g).first->second;
}

}  // namespace engine

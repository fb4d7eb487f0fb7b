#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/GlyphAtlas.h"

using namespace engine;

namespace {

size_t openFileDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A window resize lays every text out at new pixel sizes: 300 of them must not keep 300 font files open.
TEST(FontLimit, ManyPixelSizesKeepABoundedNumberOfFontFilesOpen) {
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (!atlas.available()) GTEST_SKIP() << "no Hangul font installed";
    atlas.metrics(FontKey{FontStyle::Normal, 20, 0});
    const size_t before = openFileDescriptors();
    for (int px = 8; px < 308; ++px) {
        atlas.metrics(FontKey{FontStyle::Normal, px, 0});
        atlas.glyph(FontKey{FontStyle::Bold, px, 2}, 'A');
    }
    EXPECT_LE(atlas.openFonts(), GlyphAtlas::kMaxOpenFonts);
    EXPECT_LE(openFileDescriptors(), before + GlyphAtlas::kMaxOpenFonts);
    EXPECT_GT(atlas.metrics(FontKey{FontStyle::Normal, 40, 0}).height, 0) << "a closed size opens again";
}

}  // namespace

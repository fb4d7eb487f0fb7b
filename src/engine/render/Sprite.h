#pragma once
// Pictures for UI images: drawn by the engine from simple shapes listed in content/sprites.json, or
// small PNG files under content/sprites/. Pixels are RGBA rows top first. In JSON an image's picture
// is "sprite:<name>".
//
//   { "sprites": { "coin": { "size": [96, 96], "shapes": [
//       { "circle": [48, 48, 44], "color": "#f6c343" },
//       { "ring": [48, 48, 34, 5], "color": "#d9961c" },
//       { "rect": [40, 20, 16, 56, 6], "color": "#fff3c4" },       x, y, w, h, corner radius
//       { "line": [20, 20, 76, 76, 8], "color": "#ffffff" },       x1, y1, x2, y2, width
//       { "polygon": [[10, 10], [86, 10], [48, 80]], "color": "#e04040" } ] } } }
// Shape coordinates are pixels with y up; later shapes paint over earlier ones, anti-aliased.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/FieldCodec.h"

namespace engine {

struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

using SpritePtr = std::shared_ptr<const Sprite>;

class SpriteLibrary {
public:
    // The named sprite, loading content/sprites.json and content/sprites/<name>.png on demand.
    static SpritePtr find(const std::string& name);
    // Builds a sprite from a shape description (see above); throws ContentError.
    static Sprite draw(const std::string& name, const nlohmann::json& description);
    static void add(SpritePtr sprite);
    static void reset();
};

// Sprites packed into one RGBA atlas image for the UI renderer.
class SpriteAtlas {
public:
    static constexpr int kSize = 1024;
    static SpriteAtlas& shared();
    // Atlas coordinates (0..1, v = 0 at the top) of a sprite, packing it on first use; false when the
    // atlas is full.
    bool place(const SpritePtr& sprite, Vector2& uvMin, Vector2& uvMax);
    const uint8_t* pixels() const { return pixels_.data(); }
    uint64_t revision() const { return revision_; }

private:
    SpriteAtlas();
    struct Slot {
        SpritePtr sprite;
        Vector2 uvMin, uvMax;
    };
    std::vector<Slot> slots_;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t revision_ = 1;
};

template <> struct FieldCodec<SpritePtr> {
    static void read(const nlohmann::json& j, SpritePtr& out, ReadContext& ctx);
    static void remap(SpritePtr&, const RemapContext&) {}
    static nlohmann::json write(const SpritePtr& s);
};

}  // namespace engine

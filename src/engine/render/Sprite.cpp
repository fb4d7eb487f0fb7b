/*
 * Supplies pictures by name and packs them into one shared RGBA atlas. SpriteLibrary::find looks
 * in its cache, then draws the shapes that sprites.json gives for the name, then tries a PNG file.
 * Drawing measures the signed distance from each pixel centre to each shape and turns it into
 * soft-edged coverage. SpriteAtlas::place copies a finished sprite into rows of the atlas and
 * returns its texture coordinates, and the FieldCodec functions convert between sprites and their
 * names in JSON.
 */
#include "engine/render/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

struct LibraryState {
    std::map<std::string, SpritePtr> sprites;
    nlohmann::json shapes = nlohmann::json::object();
    bool loaded = false;
};

LibraryState& state() {
    static LibraryState s;
    return s;
}

void ensureLoaded() {
    LibraryState& s = state();
    if (s.loaded) return;
    // Set before reading, so a missing or malformed file is tried once and not on each lookup;
    // SpriteLibrary::reset allows another try. A missing file is no error, because PNG sprites
    // work without it.
    s.loaded = true;
    const std::string file = Paths::content("sprites.json");
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Exceptions are switched off, so a syntax error yields a discarded value that the next check
    // catches. Comments in the JSON are accepted.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
        logError("{}: expected {{ \"sprites\": {{ name: picture }} }}", file);
        return;
    }
    s.shapes = doc["sprites"];
}

SpritePtr loadPng(const std::string& name) {
    const std::string file = Paths::content("sprites/" + name + ".png");
    if (!std::filesystem::exists(file)) return nullptr;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        logError("{}: not a readable PNG ({})", file, stbi_failure_reason());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = w;
    sprite->height = h;
    sprite->rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return sprite;
}

// Signed distance (pixels, negative inside) of a point to one shape.
class Shape {
public:
    // Checks the JSON and stores the numbers in the order distance reads them. distance indexes v_
    // without checking, so the counts demanded here must match its use. If an object names several
    // kinds, the first one tested below wins.
    Shape(const std::string& sprite, const nlohmann::json& j) {
        auto fail = [&](const std::string& what) { throw ContentError("sprite \"" + sprite + "\": " + what); };
        auto numbers = [&](const nlohmann::json& a, size_t lo, size_t hi) {
            if (!a.is_array() || a.size() < lo || a.size() > hi) fail("wrong number of values in a shape");
            std::vector<float> v;
            for (const auto& x : a) {
                if (!x.is_number()) fail("shape values must be numbers");
                v.push_back(x.get<float>());
            }
            return v;
        };
        if (!j.is_object()) fail("a shape must be an object");
        color_ = Color(1.0f);
        if (j.contains("color")) {
            ReadContext ctx;
            ctx.file = "sprites.json";
            FieldCodec<Vector4>::read(j["color"], color_, ctx);
        }
        if (j.contains("circle")) {
            kind_ = Kind::Circle, v_ = numbers(j["circle"], 3, 3);
        } else if (j.contains("ring")) {
            kind_ = Kind::Ring, v_ = numbers(j["ring"], 4, 4);
        } else if (j.contains("rect")) {
            kind_ = Kind::Rect, v_ = numbers(j["rect"], 4, 5);
            if (v_.size() == 4) v_.push_back(0);
        } else if (j.contains("line")) {
            kind_ = Kind::Line, v_ = numbers(j["line"], 5, 5);
        } else if (j.contains("polygon")) {
            kind_ = Kind::Polygon;
            if (!j["polygon"].is_array() || j["polygon"].size() < 3) fail("a polygon needs at least 3 points");
            for (const auto& p : j["polygon"]) {
                const auto xy = numbers(p, 2, 2);
                points_.push_back(Vector2(xy[0], xy[1]));
            }
        } else {
            fail("a shape is one of circle, ring, rect, line, polygon");
        }
    }

    const Color& color() const { return color_; }

    float distance(Vector2 p) const {
        switch (kind_) {
            case Kind::Circle: return glm::length(p - Vector2(v_[0], v_[1])) - v_[2];
            // A radius of 10 and a thickness of 4 cover distances 8 to 12 from the centre: at 9
            // the result is |9 - 10| - 2 = -1, which is inside.
            case Kind::Ring: return std::abs(glm::length(p - Vector2(v_[0], v_[1])) - v_[2]) - v_[3] * 0.5f;
            case Kind::Rect: {
                const Vector2 half(v_[2] * 0.5f, v_[3] * 0.5f);
                // A corner radius above half the shorter side is cut down to it, which gives a
                // pill shape at most.
                const float r = std::min(v_[4], std::min(half.x, half.y));
                const Vector2 q = glm::abs(p - Vector2(v_[0], v_[1]) - half) - half + Vector2(r);
                return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
            }
            case Kind::Line: {
                const Vector2 a(v_[0], v_[1]), b(v_[2], v_[3]);
                const Vector2 ab = b - a;
                // Clamping t to the segment gives the line round ends. The small minimum avoids
                // dividing by zero when both ends coincide.
                const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                return glm::length(p - (a + ab * t)) - v_[4] * 0.5f;
            }
            case Kind::Polygon: {
                float d = 1e9f;
                bool inside = false;
                // j trails i and starts at the last point, so the outline is closed without
                // repeating the first point.
                for (size_t i = 0, j = points_.size() - 1; i < points_.size(); j = i++) {
                    const Vector2 a = points_[j], b = points_[i];
                    const Vector2 ab = b - a;
                    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
                    d = std::min(d, glm::length(p - (a + ab * t)));
                    // Even-odd rule: each edge crossed by a ray from p towards +x flips the state.
                    // Horizontal edges fail the first comparison, so the division by b.y - a.y
                    // never meets zero.
                    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                        inside = !inside;
                }
                return inside ? -d : d;
            }
        }
        return 1e9f;
    }

private:
    enum class Kind { Circle, Ring, Rect, Line, Polygon };
    Kind kind_ = Kind::Circle;
    std::vector<float> v_;
    std::vector<Vector2> points_;
    Color color_;
};

}  // namespace

Sprite SpriteLibrary::draw(const std::string& name, const nlohmann::json& d) {
    auto fail = [&](const std::string& what) { throw ContentError("sprite \"" + name + "\": " + what); };
    if (!d.is_object() || !d.contains("size") || !d["size"].is_array() || d["size"].size() != 2 ||
        !d["size"][0].is_number_integer() || !d["size"][1].is_number_integer())
        fail("needs \"size\": [width, height]");
    Sprite s;
    s.name = name;
    s.width = d["size"][0].get<int>();
    s.height = d["size"][1].get<int>();
    if (s.width < 1 || s.height < 1 || s.width > 512 || s.height > 512) fail("size must be 1..512 pixels");
    if (!d.contains("shapes") || !d["shapes"].is_array()) fail("needs a list of \"shapes\"");
    std::vector<Shape> shapes;
    for (const auto& j : d["shapes"]) shapes.emplace_back(name, j);
    s.rgba.assign(static_cast<size_t>(s.width) * s.height * 4, 0);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            Color out(0.0f);
            for (const Shape& shape : shapes) {
                // Coverage falls from 1 to 0 over one pixel around the edge: a distance of -0.5
                // gives 1, 0 gives 0.5 and 0.5 gives 0.
                const float cover = std::clamp(0.5f - shape.distance(p), 0.0f, 1.0f);
                const float a = shape.color().a * cover;
                // Skipping empty coverage also keeps outA, the divisor below, above zero.
                if (a <= 0) continue;
                // Source over, straight alpha.
                const float outA = a + out.a * (1 - a);
                const Vector3 rgb = (Vector3(shape.color()) * a + Vector3(out) * out.a * (1 - a)) / outA;
                out = Color(rgb, outA);
            }
            // Shapes are described with y upwards, but rows are stored from the top. In a sprite
            // 32 pixels high, y = 0 lands in row 31.
            uint8_t* px = &s.rgba[(static_cast<size_t>(s.height - 1 - y) * s.width + x) * 4];
            for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>(std::lround(std::clamp(out[c], 0.0f, 1.0f) * 255));
        }
    return s;
}

// Returns null when no source has the name. Shapes that fail to draw are logged and the PNG is
// tried instead. Successes are cached but misses are not, so a sprite added later can still be
// found.
SpritePtr SpriteLibrary::find(const std::string& name) {
    ensureLoaded();
    LibraryState& s = state();
    if (auto it = s.sprites.find(name); it != s.sprites.end()) return it->second;
    SpritePtr sprite;
    if (s.shapes.contains(name)) {
        try {
            sprite = std::make_shared<const Sprite>(draw(name, s.shapes[name]));
        } catch (const ContentError& e) {
            logError("{}", e.what());
        }
    }
    if (!sprite) sprite = loadPng(name);
    if (sprite) s.sprites[name] = sprite;
    return sprite;
}

// An added sprite replaces a cached one of the same name and, as find asks the cache first, hides
// shapes or a PNG with that name.
void SpriteLibrary::add(SpritePtr sprite) {
    ensureLoaded();
    if (sprite) state().sprites[sprite->name] = std::move(sprite);
}

void SpriteLibrary::reset() {
    state().sprites.clear();
    state().shapes = nlohmann::json::object();
    state().loaded = false;
}

SpriteAtlas& SpriteAtlas::shared() {
    static SpriteAtlas atlas;
    return atlas;
}

SpriteAtlas::SpriteAtlas() : pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) {
    // A white pixel block at the origin for untextured quads.
    for (int y = 0; y < 1; ++y)
        for (int x = 0; x < 1; ++x) std::fill_n(&pixels_[(static_cast<size_t>(y) * kSize + x) * 4], 4, 255);
}

// Sprites are recognised by pointer, not by name, so a new sprite under an old name gets a slot of
// its own. On false the uv outputs are left untouched.
bool SpriteAtlas::place(const SpritePtr& sprite, Vector2& uvMin, Vector2& uvMax) {
    if (!sprite || sprite->width <= 0) return false;
    for (const Slot& s : slots_)
        if (s.sprite == sprite) {
            uvMin = s.uvMin, uvMax = s.uvMax;
            return true;
        }
    const int w = sprite->width, h = sprite->height;
    if (shelfX_ + w + 1 > kSize) {
        // The next row starts below the tallest sprite of this one. Gaps of two pixels in both
        // directions keep texture filtering from mixing neighbours: a sprite 30 wide at x = 10 is
        // followed by one at x = 42.
        shelfY_ += shelfH_ + 2;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (w + 2 > kSize || shelfY_ + h + 1 > kSize) {
        logWarn("sprite atlas full: {} drawn without its picture", sprite->name);
        return false;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(&sprite->rgba[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4,
                    &pixels_[(static_cast<size_t>(shelfY_ + y) * kSize + shelfX_) * 4]);
    const float inv = 1.0f / kSize;
    Slot slot{sprite, Vector2(shelfX_ * inv, shelfY_ * inv), Vector2((shelfX_ + w) * inv, (shelfY_ + h) * inv)};
    slots_.push_back(slot);
    uvMin = slot.uvMin, uvMax = slot.uvMax;
    shelfX_ += w + 2;
    shelfH_ = std::max(shelfH_, h);
    // Moves on only when pixels were written, so a holder of a copy can tell that it is out of
    // date.
    ++revision_;
    return true;
}

void FieldCodec<SpritePtr>::read(const nlohmann::json& j, SpritePtr& out, ReadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected a picture \"sprite:<name>\"");
    std::string name = j.get<std::string>();
    if (name.empty()) return;
    // The prefix is optional on reading, so "sprite:coin" and "coin" name the same picture; write
    // puts it back.
    if (name.rfind("sprite:", 0) == 0) name = name.substr(7);
    out = SpriteLibrary::find(name);
    if (!out) ctx.fail("unknown sprite \"" + name + "\"");
}

nlohmann::json FieldCodec<SpritePtr>::write(const SpritePtr& s) {
    return s ? nlohmann::json("sprite:" + s->name) : nlohmann::json(nullptr);
}

}  // namespace engine

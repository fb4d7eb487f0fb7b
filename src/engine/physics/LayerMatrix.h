#pragma once
// Which physics layers reach each other. Loaded from content/layers.json:
//
//   { "layers": ["Default", "TransparentFX", ...],             // index = position
//     "collisions": { "Default": ["Default", "Player", ...],   // "*" = every layer
//                     "Event": ["Player"], ... } }
//
// A pair of layers collides when either lists the other. Without the file every layer reaches every
// other one (logged once).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xffffffffu;

class LayerMatrix {
public:
    // The matrix in use; loaded from the content folder on first use.
    static LayerMatrix& active();
    // Reloads content/layers.json (also renames the layer table when the file names differ).
    static bool loadDefault();

    // Parses a layers document; false with `error` on a malformed one (the matrix is unchanged).
    bool loadText(const std::string& text, std::string& error);
    bool loadFile(const std::string& path, std::string& error);
    void reachEverything();

    bool collides(int a, int b) const;
    void setCollides(int a, int b, bool collide);
    LayerMask maskOf(int layer) const;

    // Mask of the named layers; unknown names are logged and skipped.
    static LayerMask mask(const std::vector<std::string>& layerNames);

private:
    std::array<LayerMask, 32> rows_{};
};

}  // namespace engine

#pragma once
// Authoring tool for a tiled ground: genGround() replaces the child "anchor" with width x length
// tiles, tileSize apart, yOffset above the node; entry 0 of `tiles` is the plain tile (80 %), the
// others are variants. Not run by the game; the stage generator lays grounds out the same way.
#include <optional>
#include <vector>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class TileGenerator : public engine::Component {
public:
    static constexpr float kPlainTileChance = 0.8f;

    std::vector<engine::Ref<engine::GameObject>> tiles;
    bool hasMat = false;
    engine::Material mat;
    int width = 0;
    int length = 0;
    float tileSize = 1;
    float yOffset = 0;

    static void reflect(engine::Reflector<TileGenerator>& r) {
        r.field("tiles", &TileGenerator::tiles)
            .field("hasMat", &TileGenerator::hasMat)
            .field("mat", &TileGenerator::mat)
            .field("width", &TileGenerator::width)
            .field("length", &TileGenerator::length)
            .field("tileSize", &TileGenerator::tileSize)
            .field("yOffset", &TileGenerator::yOffset)
            .method("genGround", &TileGenerator::genGround);
    }

    void genGround();
    // Index of the tile kind for one uniform draw (and, for variants, a second draw).
    int chooseTile();
};

}  // namespace game

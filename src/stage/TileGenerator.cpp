/*
 * Fills a newly replaced anchor with a grid, columns along x and rows along z, and asks chooseTile
 * for the kind of every cell.
 */
#include "stage/TileGenerator.h"

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "stage/ItemMaker.h"

namespace game {

KNOCKOUT_COMPONENT(TileGenerator);

int TileGenerator::chooseTile() {
    // An empty list gives 0 as well, which is no valid index then; genGround returns before it
    // could be used.
    if (tiles.size() < 2) return 0;
    if (engine::Random::value() < kPlainTileChance) return 0;
    return engine::Random::range(1, static_cast<int>(tiles.size()));
}

void TileGenerator::genGround() {
    engine::GameObject* anchor = replaceAnchor(*gameObject());
    // By now the anchor has been replaced, so an empty list leaves a ground without tiles.
    if (tiles.empty()) return;
    for (int r = 0; r < length; ++r) {
        for (int c = 0; c < width; ++c) {
            const engine::GameObject* kind = tiles[chooseTile()].get();
            // An unset entry leaves a gap at this cell and the grid goes on.
            if (!kind) continue;
            engine::GameObject* tile = scene()->instantiate(*kind, anchor, false);
            tile->transform().setLocalPosition(engine::Vector3(tileSize * c, yOffset, tileSize * r));
            if (hasMat)
                if (auto* renderer = tile->getComponentInChildren<engine::MeshRenderer>()) renderer->setMaterial(mat);
        }
    }
}

}  // namespace game

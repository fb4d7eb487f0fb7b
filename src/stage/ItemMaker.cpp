/*
 * Fills a fresh anchor child with a grid of item copies, rows along z and columns along x, so
 * generating again replaces the grid instead of adding to it; without an item the anchor stays
 * empty.
 */
#include "stage/ItemMaker.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

KNOCKOUT_COMPONENT(ItemMaker);

engine::GameObject* replaceAnchor(engine::GameObject& owner) {
    engine::Scene* scene = owner.scene();
    if (engine::GameObject* old = owner.findChild("anchor")) {
        // The destroy only takes effect at the end of the frame, so the old anchor is hidden and
        // detached first to keep it from showing beside the new one.
        old->setActive(false);
        old->setParent(nullptr, false);
        scene->destroy(old);
    }
    engine::GameObject* anchor = scene->createObject("anchor", &owner);
    anchor->transform().setLocalPosition(engine::Vector3(0.0f));
    return anchor;
}

void ItemMaker::awake() {
    if (realTimeGen) realTimeGenerate();
}

void ItemMaker::realTimeGenerate() {
    engine::GameObject* anchor = replaceAnchor(*gameObject());
    const engine::GameObject* proto = item.get();
    if (!proto) return;
    // Comparing as floats rounds a fractional count up: a zCount of 2.5 runs rows 0, 1 and 2.
    for (int r = 0; static_cast<float>(r) < zCount; ++r) {
        for (int c = 0; static_cast<float>(c) < xCount; ++c) {
            engine::GameObject* coin = scene()->instantiate(*proto, anchor, false);
            coin->transform().setLocalPosition(engine::Vector3(c * term, 0, r * term));
        }
    }
}

}  // namespace game

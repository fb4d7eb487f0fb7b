#pragma once
// A grid of collectible coins: when created (realTimeGen), it replaces its child "anchor" with a new
// one holding ceil(xCount) x ceil(zCount) copies of `item`, `term` apart on the local x-z plane.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class ItemMaker : public engine::Component {
public:
    engine::Ref<engine::GameObject> item;
    float xCount = 0;
    float zCount = 0;
    float term = 1;
    bool realTimeGen = true;

    static void reflect(engine::Reflector<ItemMaker>& r) {
        r.field("item", &ItemMaker::item)
            .field("xCount", &ItemMaker::xCount)
            .field("zCount", &ItemMaker::zCount)
            .field("term", &ItemMaker::term)
            .field("realTimeGen", &ItemMaker::realTimeGen)
            .method("realTimeGenerate", &ItemMaker::realTimeGenerate);
    }

    void awake() override;
    void realTimeGenerate();
};

// Removes the child "anchor" of `owner` at once (it leaves the tree now and is destroyed at the end of
// the frame) and creates a new empty "anchor" at local zero.
engine::GameObject* replaceAnchor(engine::GameObject& owner);

}  // namespace game

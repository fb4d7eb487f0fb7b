#pragma once
// Random side scenery: when created, places between minCount and maxCount props (drawn from `props`)
// at random points of the rectangle between the local positions of `tl` and `br`, all facing
// `lookdir`.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class SidePropsMaker : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> props;
    engine::Ref<engine::GameObject> tl;
    engine::Ref<engine::GameObject> br;
    int minCount = 0;
    int maxCount = 0;
    engine::Vector3 lookdir{0, 0, 1};

    static void reflect(engine::Reflector<SidePropsMaker>& r) {
        r.field("props", &SidePropsMaker::props)
            .field("tl", &SidePropsMaker::tl)
            .field("br", &SidePropsMaker::br)
            .field("minCount", &SidePropsMaker::minCount)
            .field("maxCount", &SidePropsMaker::maxCount)
            .field("lookdir", &SidePropsMaker::lookdir);
    }

    void awake() override;
};

}  // namespace game

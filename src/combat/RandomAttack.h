#pragma once
// The attack indices an enemy chooses among at each attack start.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class RandomAttack : public engine::Component {
public:
    std::vector<int> index;

    static void reflect(engine::Reflector<RandomAttack>& r) { r.field("index", &RandomAttack::index); }

    // An entry of `index` drawn uniformly. An empty list is an authoring error: it logs once and
    // returns `fallback`, so the caller keeps its current attack.
    int getAttackIndex(int fallback = 0);

private:
    bool warned_ = false;
};

}  // namespace game

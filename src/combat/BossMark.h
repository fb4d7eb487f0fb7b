#pragma once
// Marks a fighter as a boss: the first time it leaves Idle (its area woke) it asks the boss bar
// (GxBossBar) for its entrance and the large health bar. `nameId` is its name's id in the "lang"
// table.
#include <string>

#include "combat/Character.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class BossMark : public engine::Component {
public:
    std::string nameId;
    engine::Ref<Character> master;

    static void reflect(engine::Reflector<BossMark>& r) {
        r.field("nameId", &BossMark::nameId).field("master", &BossMark::master);
    }

    void awake() override;
    void update() override;

    bool announced() const { return announced_; }
    // Hit points left as a share of the maximum, 0 once dead.
    float healthShare() const;
    bool alive() const;

private:
    bool announced_ = false;
};

}  // namespace game

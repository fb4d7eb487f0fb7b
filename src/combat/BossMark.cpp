/*
 * Polls its fighter each frame and reports it to the boss bar once, when it is alive and out of
 * Idle; the health queries can be called at any time, even with no fighter set.
 */
#include "combat/BossMark.h"

#include <algorithm>

#include "combat/Character.h"
#include "combat/Stats.h"
#include "engine/scene/GameObject.h"
#include "feedback/GxBossBar.h"

namespace game {

KNOCKOUT_COMPONENT(BossMark);

using State = Character::State;

void BossMark::awake() {
    if (!master) master = gameObject()->getComponent<Character>();
}

bool BossMark::alive() const {
    return master && master->stats && master->stats->curHP > 0 && master->curState != State::DeadDown &&
           master->curState != State::Dead;
}

float BossMark::healthShare() const {
    if (!alive() || master->stats->maxHP <= 0) return 0;
    return std::clamp(master->stats->curHP / master->stats->maxHP, 0.0f, 1.0f);
}

void BossMark::update() {
    if (announced_ || !master || master->curState == State::Idle || !alive()) return;
    // Set before the bar is looked up, so a missing bar is not tried again on later frames.
    announced_ = true;
    if (GxBossBar::instance) GxBossBar::instance->bossAwake(*this);
}

}  // namespace game

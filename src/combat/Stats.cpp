/*
 * Turns born values and the two current levels into the values used in play. awake prepares the
 * per-level steps and starting levels but computes no totals; those stay zero until updateStats
 * runs, directly or through a level setter.
 */
#include "combat/Stats.h"

namespace game {

KNOCKOUT_COMPONENT(Stats);

void Stats::reflect(engine::Reflector<Stats>& r) {
    r.field("bornAttackLevel", &Stats::bornAttackLevel)
        .field("bornDefensekLevel", &Stats::bornDefensekLevel)
        .field("bornHP", &Stats::bornHP)
        .field("bornPower", &Stats::bornPower)
        .field("bornCritical", &Stats::bornCritical)
        .field("bornCriticalDam", &Stats::bornCriticalDam)
        .field("bornAttackSpeed", &Stats::bornAttackSpeed)
        .field("bornSpeed", &Stats::bornSpeed)
        .field("bornBlock", &Stats::bornBlock);
}

// The steps are taken once, so a later change to bornHP or bornPower doesn't alter them. Levels
// set before this call are overwritten.
void Stats::awake() {
    levelHP = bornHP * 0.11f;
    levelPower = bornPower * 0.1f;
    curAttackLevel = bornAttackLevel;
    curDefenseLevel = bornDefensekLevel;
}

void Stats::updateStats() {
    addHP = addPower = addCritical = addCriticalDam = addAttackSpeed = 0;
    // With bornHP 100 the step is 11, so defense level 3 gives 133 and level 0 gives 100.
    maxHP = bornHP + addHP + levelHP * curDefenseLevel;
    power = bornPower + addPower + levelPower * curAttackLevel;
    critical = bornCritical + addCritical;
    criticalDam = bornCriticalDam + addCriticalDam;
    attackSpeed = bornAttackSpeed + addAttackSpeed;
    speed = bornSpeed;
    block = bornBlock;
    curHP = maxHP;
}

void Stats::setAttackLevel(int newLevel) {
    curAttackLevel = static_cast<float>(newLevel);
    updateStats();
}

void Stats::setDefenseLevel(int newLevel) {
    curDefenseLevel = static_cast<float>(newLevel);
    updateStats();
}

}  // namespace game

/*
 * Reads the stored stage number at each player entry and opens at most one panel for it. awake
 * prepares two one-shot flags, the random weapon roll and the forced rating prompt, and
 * playerEntered clears each when it is used. lastOffer keeps the result of the latest entry.
 */
#include "stage/CheckPoint.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "flow/DataManager.h"
#include "stage/StagePanels.h"

namespace game {

KNOCKOUT_COMPONENT(CheckPoint);

int storedStage() {
    DataManager* data = DataManager::instance.get();
    return data ? data->getStage() : 1;
}

void CheckPoint::awake() {
    const int n = storedStage();
    // The draw must exceed 0.45: 0.5 grants the weapon, 0.45 does not.
    showRandomWeapon = n >= 2 && engine::Random::value() > kRandomWeaponChance;
    forceOpen = n == kForcedRateStage;
}

void CheckPoint::onTriggerEnter(engine::Collider& other) {
    if (other.compareTag("pl")) lastOffer = playerEntered(storedStage());
}

void CheckPoint::onTriggerExit(engine::Collider& other) {
    if (other.compareTag("pl")) StagePanels::closeUpgrade();
}

CheckPoint::Offer CheckPoint::playerEntered(int n) {
    if (n == kForcedRateStage && forceOpen) {
        forceOpen = false;
        StagePanels::openRate(true);
        return Offer::Rate;
    }
    if (n == 2) {
        StagePanels::openUpgrade();
        return Offer::Upgrade;
    }
    if (n < 4) return Offer::None;
    // A false result means the prompt did not open, so the entry goes on to the weapon or the
    // upgrade.
    if (StagePanels::openRate(false)) return Offer::Rate;
    if (showRandomWeapon) {
        StagePanels::openRandomWeapon();
        showRandomWeapon = false;
        return Offer::RandomWeapon;
    }
    StagePanels::openUpgrade();
    return Offer::Upgrade;
}

}  // namespace game

/*
 * Resets its rotation to identity in awake; active then shows the area before starting the gold
 * box's fall, and shows the next weapon even when no box is set.
 */
#include "stage/RewardArea.h"

#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "stage/GoldBox.h"
#include "stage/StagePanels.h"

namespace game {

KNOCKOUT_COMPONENT(RewardArea);

void RewardArea::reflect(engine::Reflector<RewardArea>& r) {
    r.field("gb", &RewardArea::gb).method("active", &RewardArea::active);
}

void RewardArea::awake() {
    triggerCollider = getComponent<engine::SphereCollider>();
    transform().setRotation(engine::Quaternion(1, 0, 0, 0));
}

void RewardArea::active() {
    gameObject()->setActive(true);
    if (GoldBox* box = gb.get()) box->startFall();
    StagePanels::showNextWeapon();
}

}  // namespace game

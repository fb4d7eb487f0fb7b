/*
 * The first touch by a "pl" collider sets done before starting the dance, so a second player
 * collider or a later entry does nothing.
 */
#include "stage/FinishFlag.h"

#include "engine/physics/Collider.h"
#include "flow/GameManager.h"

namespace game {

KNOCKOUT_COMPONENT(FinishFlag);

void startDanceScene() {
    if (GameManager* gm = GameManager::instance.get()) gm->startRoutine("OnDanceScene", gm->OnDanceScene());
}

void FinishFlag::onTriggerEnter(engine::Collider& other) {
    if (done || !other.compareTag("pl")) return;
    done = true;
    startDanceScene();
}

}  // namespace game

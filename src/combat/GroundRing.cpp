/*
 * Builds the ring once on a child object, then each frame either places it at a fixed height under
 * the fighter or hides it.
 */
#include "combat/GroundRing.h"

#include "combat/Character.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

KNOCKOUT_COMPONENT(GroundRing);

void GroundRing::awake() {
    engine::GameObject* root = scene()->createObject("Ring", gameObject());
    ringRoot_ = root;
    segments_ = buildRingSegments(*scene(), *root, RingShape{segmentCount, radius, thickness, 0.55f}, color);
}

void GroundRing::lateUpdate() {
    if (!ringRoot_) return;
    const bool alive = !master || (master->curState != Character::State::Dead &&
                                   master->curState != Character::State::DeadDown);
    // Only the child is switched off, so this component keeps running and can show the ring again
    // after a revive.
    ringRoot_->setActive(alive);
    if (!alive) return;
    engine::Vector3 p = transform().position();
    p.y = groundHeight;
    ringRoot_->transform().setPosition(p);
}

}  // namespace game

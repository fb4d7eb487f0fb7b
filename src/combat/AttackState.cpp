/*
 * Raises the root-motion flag on the animator's node when an attack state begins; Character lowers
 * it when the attack ends or is interrupted.
 */
#include "combat/AttackState.h"

#include "combat/AniCallback.h"
#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_STATE_BEHAVIOUR(AttackState);

void AttackState::onStateEnter(engine::Animator& animator, const engine::AnimatorState&) {
    if (auto* callback = animator.gameObject()->getComponent<AniCallbackRootMotion>()) callback->_handleByScript = true;
}

}  // namespace game

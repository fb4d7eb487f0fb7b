#pragma once
// Placed on the attack states of the fighter controller: entering one hands the fighter's motion to
// the attack animation from its first frame (the root-motion flag of the model's callback).
#include "engine/animation/StateBehaviour.h"

namespace game {

class AttackState : public engine::StateBehaviour {
public:
    void onStateEnter(engine::Animator& animator, const engine::AnimatorState& state) override;
};

}  // namespace game

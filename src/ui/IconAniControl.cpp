/*
 * Turns the icon type into an animator state name and plays that state once at start.
 */
#include "ui/IconAniControl.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"

namespace game {

KNOCKOUT_COMPONENT(IconAniControl);

const char* IconAniControl::stateFor(int t) {
    switch (t) {
        case 0: return "fight";
        case 1: return "blade";
        case 2: return "shoot";
        default: return nullptr;
    }
}

void IconAniControl::start() {
    engine::Animator* ani = getComponent<engine::Animator>();
    // Null for an unlisted type, in which case play is not called and the animator is left alone.
    const char* state = stateFor(type);
    if (ani && state) ani->play(state);
}

}  // namespace game

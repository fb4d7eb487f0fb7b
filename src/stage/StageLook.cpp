/*
 * Copies its colour to the main camera once at start; without a camera nothing changes.
 */
#include "stage/StageLook.h"

#include "engine/render/Camera.h"

namespace game {

KNOCKOUT_COMPONENT(StageLook);

void StageLook::start() {
    if (engine::Camera* cam = engine::Camera::main()) cam->backgroundColor = backgroundColor;
}

}  // namespace game

/*
 * Scales the turn by the frame time, so the speed does not depend on the frame rate: a 1/60 s
 * frame turns 0.5 degrees.
 */
#include "ui/ImageRotater.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(ImageRotater);

void ImageRotater::update() {
    transform().rotate(engine::Vector3(0, 0, kDegreesPerSecond * engine::Time::deltaTime()));
}

}  // namespace game

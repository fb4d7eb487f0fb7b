#include "engine/vendor/VendorPump.h"

#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VideoOverlay.h"

namespace engine::vendor {

void VendorPump::onInput(Scene& scene) {
    MainThreadQueue::drain();
    VideoOverlay::instance().tick(scene.clock().unscaledDeltaTime);
}

}  // namespace engine::vendor

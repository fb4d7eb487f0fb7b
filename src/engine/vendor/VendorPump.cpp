#include "engine/vendor/VendorPump.h"

#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"

namespace engine::vendor {

VendorPump& VendorPump::ensure(Scene& scene) {
    if (VideoPresenter::windowMode()) scene.system<VideoPresenter>();
    return scene.system<VendorPump>();
}

void VendorPump::onInput(Scene& scene) {
    MainThreadQueue::drain();
    VideoOverlay::instance().tick(scene.clock().unscaledDeltaTime);
}

}  // namespace engine::vendor

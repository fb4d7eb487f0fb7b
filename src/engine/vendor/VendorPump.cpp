/*
 * Runs queued platform callbacks and then advances the ad countdown each frame. Draining first
 * means a video started by one of those callbacks gets its first tick in the same frame.
 */
#include "engine/vendor/VendorPump.h"

#include "engine/core/Settings.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"

namespace engine::vendor {

VendorPump& VendorPump::ensure(Scene& scene) {
    if (VideoPresenter::windowMode() || Settings::getBool("platform-screens")) scene.system<VideoPresenter>();
    return scene.system<VendorPump>();
}

void VendorPump::onInput(Scene& scene) {
    MainThreadQueue::drain();
    VideoOverlay::instance().tick(scene.clock().unscaledDeltaTime);
}

}  // namespace engine::vendor

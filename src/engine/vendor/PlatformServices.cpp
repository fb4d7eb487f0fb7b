/*
 * Returns the local services to their starting state, letting the workers finish first.
 */
#include "engine/vendor/PlatformServices.h"

#include "engine/vendor/AnalyticsService.h"
#include "engine/vendor/AuthService.h"
#include "engine/vendor/GamesService.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/PlacementAds.h"
#include "engine/vendor/RewardedAd.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {

void resetPlatformServices() {
    Worker::settleAll();
    RewardedAdNetwork::instance().reset();
    PlacementAds::instance().reset();
    GamesService::instance().reset();
    AnalyticsService::instance().reset();
    AuthService::defaultInstance().reset();
    VideoOverlay::instance().reset();
    VideoOverlay::instance().setAutoClose(true);
    // Cleared last, so that callbacks queued before or during the resets above are dropped too.
    MainThreadQueue::clear();
}

}  // namespace engine::vendor

/*
 * Keeps at most one fetched video for the whole network and tells listeners what happens to it.
 * Requests go through the worker, and raise() brings the outcome back to the main thread, where
 * the state flags change and listeners are called. The cycle runs from initialize() to fetch(),
 * show(), videoEnded() and back to fetch(). A change of generation_ voids answers raised before a
 * reset.
 */
#include "engine/vendor/PlacementAds.h"

#include <algorithm>

#include "engine/vendor/AdFill.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {
namespace {
constexpr uint64_t kFillSalt = 2;
}

const char* showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished: return "Finished";
        case ShowResult::Skipped: return "Skipped";
        default: return "Failed";
    }
}

PlacementAds& PlacementAds::instance() {
    static PlacementAds network;
    return network;
}

PlacementAds::PlacementAds()
    : worker_(std::make_unique<Worker>("placement-ads")), fill_(std::make_unique<AdFill>(kFillSalt)) {}
PlacementAds::~PlacementAds() = default;

Worker& PlacementAds::worker() { return *worker_; }

void PlacementAds::addListener(PlacementListener* listener) {
    // Null and repeated listeners are ignored, so each one is told once per event.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void PlacementAds::removeListener(PlacementListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <class F> void PlacementAds::notify(F&& call) {
    // A listener may remove itself (or others) while being told.
    const std::vector<PlacementListener*> snapshot = listeners_;
    // The second lookup skips a listener removed by an earlier call in this round; one added
    // during the round is not in the snapshot and hears only the next event.
    for (PlacementListener* l : snapshot)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
}

void PlacementAds::raise(std::function<void()> event) {
    const uint64_t gen = generation_.load();
    MainThreadQueue::post([this, gen, event = std::move(event)] {
        if (gen == generation_.load()) event();
    });
}

void PlacementAds::initialize(const std::string& gameId, bool /*testMode*/) {
    // An empty id leaves initialized_ false, so a later call with a proper id can still succeed.
    if (initialized_) return;
    gameId_ = gameId;
    worker_->post([this, valid = !gameId.empty()] {
        raise([this, valid] {
            if (!valid) {
                notify([](PlacementListener& l) { l.onPlacementError("initialisation failed: empty game id"); });
                return;
            }
            initialized_ = true;
            fetch();
        });
    });
}

// The guards allow one fetch at a time and none while a video is held. A fetch without fill tells
// nobody; the next isReady() outside a show starts another.
void PlacementAds::fetch() {
    if (!initialized_ || fetching_ || videoReady_) return;
    fetching_ = true;
    worker_->post([this] {
        const bool filled = fill_->drawLoad() == AdFill::Outcome::Filled;
        raise([this, filled] {
            fetching_ = false;
            // Set before the listeners are told, so one may call show() straight from
            // onPlacementReady. The id passed is empty because the video is not tied to a
            // placement.
            videoReady_ = filled;
            if (filled) notify([](PlacementListener& l) { l.onPlacementReady(""); });
        });
    });
}

bool PlacementAds::isReady(const std::string& /*placementId*/) {
    if (!initialized_ || showing_) return false;
    // The fetch answers through the queue, so this call still returns false and a later one can
    // return true.
    if (!videoReady_) fetch();
    return videoReady_;
}

void PlacementAds::show(const std::string& placementId) {
    if (!initialized_ || showing_ || !videoReady_) {
        // Even this refusal takes the worker route, so listeners are not called from inside
        // show().
        worker_->post([this, placementId] {
            raise([this, placementId] {
                notify([&](PlacementListener& l) { l.onPlacementError("placement " + placementId + " is not ready"); });
                notify([&](PlacementListener& l) { l.onPlacementFinish(placementId, ShowResult::Failed); });
            });
        });
        return;
    }
    // Both flags change at once, so a second show() in the same frame is refused.
    videoReady_ = false;
    showing_ = true;
    worker_->post([this, placementId] {
        raise([this, placementId] {
            // The overlay keeps its callback beyond this event, so it needs a generation check of
            // its own.
            const uint64_t gen = generation_.load();
            const bool started = VideoOverlay::instance().play(
                "Video: " + placementId, VideoOverlay::defaultLength(), [this, gen, placementId](bool completed) {
                    if (gen == generation_.load()) videoEnded(placementId, completed);
                });
            if (!started) {
                showing_ = false;
                notify([&](PlacementListener& l) { l.onPlacementFinish(placementId, ShowResult::Failed); });
                fetch();
                return;
            }
            notify([&](PlacementListener& l) { l.onPlacementStart(placementId); });
        });
    });
}

void PlacementAds::videoEnded(const std::string& placementId, bool completed) {
    worker_->post([this, placementId, completed] {
        raise([this, placementId, completed] {
            // Cleared before the listeners are told, so isReady() called from onPlacementFinish
            // can start the fetch; the fetch() below then returns early.
            showing_ = false;
            const ShowResult result = completed ? ShowResult::Finished : ShowResult::Skipped;
            notify([&](PlacementListener& l) { l.onPlacementFinish(placementId, result); });
            fetch();
        });
    });
}

void PlacementAds::reset() {
    // The worker must be idle before fill_ is replaced, because its jobs draw from it.
    worker_->settle();
    ++generation_;
    fill_ = std::make_unique<AdFill>(kFillSalt);
    listeners_.clear();
    gameId_.clear();
    initialized_ = videoReady_ = fetching_ = showing_ = false;
}

}  // namespace engine::vendor

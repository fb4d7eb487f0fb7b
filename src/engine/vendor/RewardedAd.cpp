/*
 * Loads and shows rewarded ads, each a shared object moved through its states on the main thread.
 * The worker draws the load and show outcomes from the network's AdFill, and raise() carries them
 * back as events on the ad. Queued events hold only weak references and the generation they were
 * raised in, so they lapse when the ad is dropped or the network is reset. Playback ends in
 * videoEnded(), which raises the reward, if earned, and then the close.
 */
#include "engine/vendor/RewardedAd.h"

#include "engine/vendor/AdFill.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/Worker.h"

namespace engine::vendor {
namespace {
constexpr uint64_t kFillSalt = 1;
}

RewardedAdNetwork& RewardedAdNetwork::instance() {
    static RewardedAdNetwork network;
    return network;
}

RewardedAdNetwork::RewardedAdNetwork()
    : worker_(std::make_unique<Worker>("rewarded-ads")), fill_(std::make_unique<AdFill>(kFillSalt)) {}

RewardedAdNetwork::~RewardedAdNetwork() = default;

Worker& RewardedAdNetwork::worker() { return *worker_; }
AdFill& RewardedAdNetwork::fill() { return *fill_; }

void RewardedAdNetwork::initialize(std::function<void()> done) {
    // Taken at call time rather than on the worker, so a reset between the call and the answer
    // also cancels `done`.
    const uint64_t gen = generation();
    worker_->post([this, gen, done = std::move(done)] {
        MainThreadQueue::post([this, gen, done] {
            if (gen != generation()) return;
            initialized_ = true;
            if (done) done();
        });
    });
}

void RewardedAdNetwork::reset() {
    // Jobs on the worker use fill_, so they must finish before it is replaced.
    worker_->settle();
    ++generation_;
    fill_ = std::make_unique<AdFill>(kFillSalt);
    initialized_ = false;
    loadRequests_ = 0;
}

std::shared_ptr<RewardedAd> RewardedAd::create(std::string unitId) {
    // The constructor is private, which rules out make_shared; the ad must be owned by a
    // shared_ptr for weak_from_this() to work.
    return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(unitId)));
}

void RewardedAd::raise(std::function<void(RewardedAd&)> event) {
    RewardedAdNetwork& net = RewardedAdNetwork::instance();
    std::weak_ptr<RewardedAd> weak = weak_from_this();
    const uint64_t gen = net.generation();
    MainThreadQueue::post([weak, gen, event = std::move(event)] {
        if (gen != RewardedAdNetwork::instance().generation()) return;
        if (auto self = weak.lock()) event(*self);
    });
}

void RewardedAd::loadAd(const AdRequest&) {
    RewardedAdNetwork& net = RewardedAdNetwork::instance();
    ++net.loadRequests_;
    status_ = Status::Loading;
    const bool validUnit = !unitId_.empty();
    // Held weakly so that a pending load does not keep a dropped ad alive.
    std::weak_ptr<RewardedAd> weak = weak_from_this();
    net.worker().post([weak, validUnit, &net] {
        auto self = weak.lock();
        if (!self) return;
        // An empty unit id fails without taking a draw from the fill.
        const AdFill::Outcome outcome = validUnit ? net.fill().drawLoad() : AdFill::Outcome::Error;
        self->raise([outcome, validUnit](RewardedAd& ad) {
            // Only the first answer counts: after two loadAd() calls, the first moves the ad out
            // of Loading and the second is ignored.
            if (ad.status_ != Status::Loading) return;
            if (outcome == AdFill::Outcome::Filled) {
                ad.status_ = Status::Loaded;
                if (ad.onAdLoaded) ad.onAdLoaded();
                return;
            }
            ad.status_ = Status::LoadFailed;
            const char* why = !validUnit ? "invalid ad unit id"
                              : outcome == AdFill::Outcome::NoFill ? "no fill" : "network error";
            if (ad.onAdFailedToLoad) ad.onAdFailedToLoad(AdError{why});
        });
    });
}

void RewardedAd::show() {
    RewardedAdNetwork& net = RewardedAdNetwork::instance();
    if (status_ != Status::Loaded) {
        // The job holds the ad strongly until it has raised the event; from then on the queue
        // holds it weakly.
        net.worker().post([self = shared_from_this()] {
            self->raise([](RewardedAd& ad) {
                if (ad.onAdFailedToShow) ad.onAdFailedToShow(AdError{"ad not loaded"});
            });
        });
        return;
    }
    // Set at once, so a second show() before the worker answers takes the "ad not loaded" path.
    status_ = Status::Showing;
    net.worker().post([self = shared_from_this(), &net] {
        const bool fails = net.fill().drawShowFailure();
        self->raise([fails](RewardedAd& ad) {
            if (fails) {
                // A failed show uses the ad up as well, so it needs another loadAd() before it can
                // be shown.
                ad.status_ = Status::Shown;
                if (ad.onAdFailedToShow) ad.onAdFailedToShow(AdError{"internal error"});
                return;
            }
            std::weak_ptr<RewardedAd> weak = ad.weak_from_this();
            const bool started = VideoOverlay::instance().play(
                "Rewarded video", VideoOverlay::defaultLength(), [weak](bool completed) {
                    if (auto a = weak.lock()) a->videoEnded(completed);
                });
            if (!started) {
                ad.status_ = Status::Shown;
                if (ad.onAdFailedToShow) ad.onAdFailedToShow(AdError{"another video is on screen"});
                return;
            }
            if (ad.onAdOpening) ad.onAdOpening();
        });
    });
}

// The queue keeps posting order, so the reward arrives before the close. A video that was not
// completed raises only the close.
void RewardedAd::videoEnded(bool completed) {
    status_ = Status::Shown;
    RewardedAdNetwork::instance().worker().post([self = shared_from_this(), completed] {
        if (completed)
            self->raise([](RewardedAd& ad) {
                if (ad.onUserEarnedReward) ad.onUserEarnedReward(AdReward{"reward", 1});
            });
        self->raise([](RewardedAd& ad) {
            if (ad.onAdClosed) ad.onAdClosed();
        });
    });
}

}  // namespace engine::vendor

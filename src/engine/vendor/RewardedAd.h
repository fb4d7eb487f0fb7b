#pragma once
// The first ad network, a local implementation: rewarded-video ads created per unit id, loaded in
// the background and shown as the full-screen VideoOverlay.
//
// Events are raised on the network's worker thread and handed to the main loop: every handler
// below runs on the main thread, at the start of a frame after the event was raised.
//
//   auto ad = RewardedAd::create(unitId);
//   ad->onUserEarnedReward = [](const AdReward&) { ... };
//   ad->loadAd();                 // later: onAdLoaded or onAdFailedToLoad
//   if (ad->isLoaded()) ad->show();   // onAdOpening, then (watched) onUserEarnedReward, onAdClosed
//
// A dropped ad object raises nothing more.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine::vendor {

class Worker;
class AdFill;

struct AdRequest {};
struct AdError {
    std::string message;
};
struct AdReward {
    std::string type;
    double amount = 0;
};

class RewardedAdNetwork {
public:
    static RewardedAdNetwork& instance();
    // The network's published test unit id for rewarded video: always a valid unit.
    static constexpr const char* kTestUnitId = "local-test/rewarded-video";

    // Starts the network; `done` runs on the main loop once it is up. Loads need not wait for it.
    void initialize(std::function<void()> done = nullptr);
    bool initialized() const { return initialized_; }
    // Loads started since the last reset (every RewardedAd::loadAd counts).
    uint64_t loadRequests() const { return loadRequests_; }

    // Forgets every ad and answer in flight and re-reads the fill settings (tests).
    void reset();

    Worker& worker();
    AdFill& fill();  // worker thread only

private:
    friend class RewardedAd;
    RewardedAdNetwork();
    ~RewardedAdNetwork();
    uint64_t generation() const { return generation_.load(); }

    std::unique_ptr<Worker> worker_;
    std::unique_ptr<AdFill> fill_;
    bool initialized_ = false;
    uint64_t loadRequests_ = 0;
    std::atomic<uint64_t> generation_{0};
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    static std::shared_ptr<RewardedAd> create(std::string unitId);

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const AdError&)> onAdFailedToShow;
    std::function<void(const AdReward&)> onUserEarnedReward;
    std::function<void()> onAdClosed;

    void loadAd(const AdRequest& request = {});
    bool isLoaded() const { return status_ == Status::Loaded; }
    // Shows a loaded ad (a not-loaded one raises onAdFailedToShow). An ad is shown once.
    void show();
    const std::string& unitId() const { return unitId_; }

    enum class Status { Idle, Loading, Loaded, Showing, Shown, LoadFailed };
    Status status() const { return status_; }

private:
    explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}
    // Runs `event` on the main loop if this ad still lives and no reset happened in between.
    void raise(std::function<void(RewardedAd&)> event);
    void videoEnded(bool completed);

    std::string unitId_;
    Status status_ = Status::Idle;
};

}  // namespace engine::vendor

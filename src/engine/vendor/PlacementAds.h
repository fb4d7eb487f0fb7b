#pragma once
// The second ad network, a local implementation: named video placements, reported ready or not,
// shown as the full-screen VideoOverlay, with a listener told of ready, error, start and finish.
// Listener calls run on the main thread (raised on the network's worker, handed over).
//
//   PlacementAds::instance().addListener(this);
//   PlacementAds::instance().initialize(gameId, false);
//   if (PlacementAds::instance().isReady("Revive")) PlacementAds::instance().show("Revive");
//   // later: onStart("Revive"), then onFinish("Revive", Finished | Skipped | Failed)
//
// Readiness is network-wide: the network holds at most one fetched video, fetched after
// initialising, after every show and after a readiness test that found none (fill: AdFill).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::vendor {

class Worker;
class AdFill;

enum class ShowResult { Failed, Skipped, Finished };
const char* showResultName(ShowResult result);

class PlacementListener {
public:
    virtual ~PlacementListener() = default;
    virtual void onPlacementReady(const std::string& /*placementId*/) {}
    virtual void onPlacementError(const std::string& /*message*/) {}
    virtual void onPlacementStart(const std::string& /*placementId*/) {}
    virtual void onPlacementFinish(const std::string& /*placementId*/, ShowResult /*result*/) {}
};

class PlacementAds {
public:
    static PlacementAds& instance();

    // Main thread. A listener must be removed before it dies.
    void addListener(PlacementListener* listener);
    void removeListener(PlacementListener* listener);

    void initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    bool isReady(const std::string& placementId);
    // Shows the fetched video for the placement; without one, the listeners hear onPlacementError
    // and onPlacementFinish(placementId, Failed).
    void show(const std::string& placementId);

    void reset();
    Worker& worker();

private:
    PlacementAds();
    ~PlacementAds();
    void fetch();
    template <class F> void notify(F&& call);
    void raise(std::function<void()> event);
    void videoEnded(const std::string& placementId, bool completed);

    std::unique_ptr<Worker> worker_;
    std::unique_ptr<AdFill> fill_;
    std::vector<PlacementListener*> listeners_;
    std::string gameId_;
    bool initialized_ = false;
    bool videoReady_ = false;
    bool fetching_ = false;
    bool showing_ = false;
    std::atomic<uint64_t> generation_{0};
};

}  // namespace engine::vendor

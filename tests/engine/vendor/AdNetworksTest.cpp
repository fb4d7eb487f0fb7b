/*
 * Drives two kinds of simulated ad, rewarded ads held as objects and placements shown by name
 * through a shared network, and compares the callbacks they raise with an expected list. Requests
 * do not answer at once: results arrive while the test pumps the platform services, so each
 * expectation depends on the pumping before it. Videos play in one shared overlay, which a test
 * can close early to act as a user who skips. A services scope opens every test, and settings are
 * changed inside it and followed by a restart.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/vendor/PlacementAds.h"
#include "engine/vendor/RewardedAd.h"
#include "engine/vendor/VideoOverlay.h"
#include "support/PlatformServices.h"

using namespace engine;
using namespace engine::vendor;
using testing_support::PlatformServicesScope;

namespace {

struct Recorder {
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // The thread is stored beside the event, so a test can tell where each callback ran as well as
    // in which order.
    void note(const std::string& e) {
        events.push_back(e);
        threads.push_back(std::this_thread::get_id());
    }
    // The callbacks keep a pointer to this recorder, so it must outlive the ad. The tests declare
    // it first for that reason.
    void wire(RewardedAd& ad) {
        ad.onAdLoaded = [this] { note("loaded"); };
        ad.onAdFailedToLoad = [this](const AdError& e) { note("failedToLoad:" + e.message); };
        ad.onAdOpening = [this] { note("opening"); };
        ad.onAdFailedToShow = [this](const AdError&) { note("failedToShow"); };
        ad.onUserEarnedReward = [this](const AdReward&) { note("earned"); };
        ad.onAdClosed = [this] { note("closed"); };
    }
};

using Events = std::vector<std::string>;

TEST(RewardedAd, LoadShowWatchRaisesTheEventsInOrderOnTheMainThread) {
    PlatformServicesScope services;
    Recorder r;
    auto ad = RewardedAd::create("unit/a");
    r.wire(*ad);
    ad->loadAd();
    EXPECT_FALSE(ad->isLoaded()) << "loading is asynchronous";
    PlatformServicesScope::pump();
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    PlatformServicesScope::pump();
    EXPECT_TRUE(VideoOverlay::instance().active());
    // Long enough for the video to run to its end, which brings the reward before the close.
    PlatformServicesScope::pumpFor(5.1);
    EXPECT_EQ(r.events, (Events{"loaded", "opening", "earned", "closed"}));
    for (auto id : r.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(ad->isLoaded()) << "an ad is shown once";
    EXPECT_EQ(RewardedAdNetwork::instance().loadRequests(), 1u);
}

TEST(RewardedAd, ASkippedVideoOnlyCloses) {
    PlatformServicesScope services;
    Recorder r;
    auto ad = RewardedAd::create("unit/a");
    r.wire(*ad);
    ad->loadAd();
    PlatformServicesScope::pump();
    ad->show();
    PlatformServicesScope::pumpFor(1.0);
    // Closing the overlay early raises the closed event without a reward.
    VideoOverlay::instance().close();
    PlatformServicesScope::pumpFor(0.1);
    EXPECT_EQ(r.events, (Events{"loaded", "opening", "closed"}));
}

TEST(RewardedAd, NoFillAndBadUnitsFailToLoadAndShowingUnloadedFails) {
    PlatformServicesScope services;
    Settings::set("ads", "never");
    // The restart comes after the setting, so that the services start again with it in place.
    services.restartServices();
    Recorder r;
    auto ad = RewardedAd::create("unit/a");
    auto blank = RewardedAd::create("");
    r.wire(*ad);
    // Both ads report to the same recorder, so the expected list also fixes the order of their
    // failures: the one loaded first fails first.
    r.wire(*blank);
    ad->loadAd();
    blank->loadAd();
    PlatformServicesScope::pump();
    ad->show();
    PlatformServicesScope::pump();
    EXPECT_EQ(r.events, (Events{"failedToLoad:no fill", "failedToLoad:invalid ad unit id", "failedToShow"}));
}

TEST(RewardedAd, ADroppedAdRaisesNothing) {
    PlatformServicesScope services;
    Recorder r;
    auto ad = RewardedAd::create("unit/a");
    r.wire(*ad);
    ad->loadAd();
    // The ad goes away while its load is still pending. The recorder lives on, so a late callback
    // would be seen.
    ad.reset();
    PlatformServicesScope::pump();
    EXPECT_TRUE(r.events.empty());
}

TEST(RewardedAd, FlakyFillRepeatsWithTheSameSeedAndDiffersAcrossSeeds) {
    auto outcomes = [](const std::string& seed) {
        // Each call has its own scope and restart, so an outcome depends on the seed and not on
        // the run before it.
        PlatformServicesScope services;
        Settings::set("ads", "flaky");
        Settings::set("ads-seed", seed);
        services.restartServices();
        std::string out;
        std::vector<std::shared_ptr<RewardedAd>> ads;
        for (int i = 0; i < 40; ++i) {
            auto ad = RewardedAd::create("unit/" + std::to_string(i));
            ad->onAdLoaded = [&out] { out += 'L'; };
            ad->onAdFailedToLoad = [&out](const AdError&) { out += 'F'; };
            ad->loadAd();
            // The ads are kept until the end, since a dropped one would raise nothing and leave a
            // gap in the string.
            ads.push_back(ad);
            // Pumping within the loop settles one ad before the next is made, so the letter at
            // position i belongs to unit i.
            PlatformServicesScope::pump();
        }
        return out;
    };
    const std::string a = outcomes("7");
    EXPECT_EQ(a, outcomes("7"));
    EXPECT_NE(a, outcomes("8"));
    // Both letters must occur. If every load ended the same way, comparing the seeds would say
    // nothing about the fill.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
}

// Ready and error are noted without the placement's name, while start and finish carry it, so the
// expected lists stay independent of which placement was reported ready.
struct PlacementRecorder : PlacementListener {
    std::vector<std::string> events;
    void onPlacementReady(const std::string&) override { events.push_back("ready"); }
    void onPlacementError(const std::string&) override { events.push_back("error"); }
    void onPlacementStart(const std::string& p) override { events.push_back("start:" + p); }
    void onPlacementFinish(const std::string& p, ShowResult r) override {
        events.push_back("finish:" + p + ":" + showResultName(r));
    }
};

TEST(PlacementAds, AWatchedPlacementFinishesAndASkippedOneIsSkipped) {
    PlatformServicesScope services;
    PlacementRecorder r;
    auto& net = PlacementAds::instance();
    // Registered before initialising so that the first ready event is not missed.
    net.addListener(&r);
    EXPECT_FALSE(net.isReady("Revive")) << "not before initialising";
    net.initialize("game-1", false);
    PlatformServicesScope::pump();
    PlatformServicesScope::pump();
    ASSERT_TRUE(net.isReady("Revive"));
    net.show("Revive");
    PlatformServicesScope::pumpFor(5.1);
    PlatformServicesScope::pump();
    ASSERT_TRUE(net.isReady("XTen"));
    net.show("XTen");
    PlatformServicesScope::pumpFor(1.0);
    VideoOverlay::instance().close();
    PlatformServicesScope::pumpFor(0.1);
    // A ready event follows each finish, watched or skipped, which is why the list ends with one
    // although nothing is shown after it.
    EXPECT_EQ(r.events, (Events{"ready", "start:Revive", "finish:Revive:Finished", "ready", "start:XTen",
                                "finish:XTen:Skipped", "ready"}));
    net.removeListener(&r);
}

TEST(PlacementAds, WithoutFillNothingIsReadyAndAForcedShowFails) {
    PlatformServicesScope services;
    Settings::set("ads", "never");
    services.restartServices();
    PlacementRecorder r;
    auto& net = PlacementAds::instance();
    net.addListener(&r);
    net.initialize("game-1", false);
    PlatformServicesScope::pumpFor(0.5);
    EXPECT_FALSE(net.isReady("Revive"));
    // More time passes without a second error: the list below holds a single one for the whole
    // wait.
    PlatformServicesScope::pumpFor(0.5);
    net.show("Revive");
    PlatformServicesScope::pump();
    // The forced show ends in a failed finish with no start before it, so a listener still gets an
    // answer to its request.
    EXPECT_EQ(r.events, (Events{"error", "finish:Revive:Failed"}));
    EXPECT_FALSE(VideoOverlay::instance().active());
}

}  // namespace

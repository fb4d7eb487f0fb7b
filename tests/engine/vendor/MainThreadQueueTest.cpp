/*
 * Checks how work gets from worker threads to the main thread and how the shared video overlay is
 * driven. A task posted to the queue waits until the main thread drains it; once a scene has the
 * vendor pump, its frames do that draining and move the video's countdown along. A caller gets the
 * end of a video through the callback it gave to play, with true for a finished video and false
 * for a skipped one. The overlay is a single instance, so a video has to end before the next can
 * start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/device/Runner.h"
#include "engine/scene/Scene.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/VendorPump.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"
#include "engine/vendor/Worker.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "support/PlatformServices.h"

using namespace engine;
using engine::vendor::Worker;

namespace {

TEST(MainThreadQueue, WorkerAnswersRunOnTheMainThreadAtTheNextDrainInOrder) {
    testing_support::PlatformServicesScope services;
    Worker worker("test-worker");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // Each job copies i, since the loop has moved on by the time the worker runs it. The two
    // vectors are shared by reference without a lock: they are written only inside the drained
    // tasks, which run on this thread.
    for (int i = 0; i < 5; ++i)
        worker.post([&, i] {
            EXPECT_TRUE(worker.onWorkerThread());
            MainThreadQueue::post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        });
    EXPECT_TRUE(order.empty()) << "nothing runs before the drain";
    // The worker may not have started its jobs yet, so a drain that took just what was already
    // queued could return fewer than 5.
    EXPECT_EQ(MainThreadQueue::drain(), 5u) << "the drain waits for work the workers already had";
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(MainThreadQueue::isMainThread());
}

TEST(MainThreadQueue, TasksPostedWhileDrainingWaitForTheNextDrain) {
    testing_support::PlatformServicesScope services;
    int second = 0;
    // The inner task is queued while the outer one is running. A drain that ran until the queue
    // was empty would return 2 here, and a task that posts itself again would keep it from ending.
    MainThreadQueue::post([&] { MainThreadQueue::post([&] { ++second; }); });
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(second, 1);
}

TEST(MainThreadQueue, AThrowingTaskIsLoggedAndTheRestStillRun) {
    testing_support::PlatformServicesScope services;
    int ran = 0;
    // The throwing task goes first, so the count of 1 below shows that the exception did not end
    // the drain.
    MainThreadQueue::post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::post([&] { ++ran; });
    LogCapture log;
    MainThreadQueue::drain();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.contains("boom"));
}

TEST(VendorPump, DrainsAtTheStartOfEveryFrameAndRunsTheVideoInRealTime) {
    testing_support::PlatformServicesScope services;
    Scene scene;
    vendor::VendorPump::ensure(scene);
    int answered = 0;
    MainThreadQueue::post([&] { ++answered; });
    scene.clock().timeScale = 0;  // a paused game still gets its answers and plays its videos
    scene.frame(1.0 / 60);
    EXPECT_EQ(answered, 1);

    bool completed = false;
    int finishedAtFrame = -1;
    ASSERT_TRUE(vendor::VideoOverlay::instance().play("test", 1.0, [&](bool c) {
        completed = c;
        finishedAtFrame = static_cast<int>(scene.clock().frameCount);
    }));
    EXPECT_FALSE(vendor::VideoOverlay::instance().play("second", 1.0, nullptr)) << "one video at a time";
    const uint64_t start = scene.clock().frameCount;
    // Ten frames more than the video needs, so one that ends late shows up as a wrong frame number
    // and not just as a missing callback.
    for (int i = 0; i < 70; ++i) scene.frame(1.0 / 60);
    EXPECT_TRUE(completed);
    // One second at 1/60 per frame is 60 frames, counted while timeScale is still 0: the countdown
    // runs on the frame's real time.
    EXPECT_EQ(finishedAtFrame - static_cast<int>(start), 60);
}

TEST(VideoOverlay, ClosingBeforeTheCountdownEndsIsASkip) {
    testing_support::PlatformServicesScope services;
    auto& overlay = vendor::VideoOverlay::instance();
    overlay.setAutoClose(false);  // a window: the player closes it
    std::vector<bool> results;
    // No scene is involved here; the test ticks the overlay by hand. Closing after 1.0 of 2.0
    // seconds reports false and frees the overlay, which is why the second play is accepted.
    ASSERT_TRUE(overlay.play("v", 2.0, [&](bool c) { results.push_back(c); }));
    overlay.tick(1.0);
    EXPECT_FALSE(overlay.state().canClose());
    overlay.close();
    ASSERT_TRUE(overlay.play("v", 2.0, [&](bool c) { results.push_back(c); }));
    overlay.tick(2.5);
    EXPECT_TRUE(overlay.active()) << "without auto-close the video waits for its close button";
    EXPECT_TRUE(overlay.state().canClose());
    overlay.close();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

}  // namespace

namespace {

TEST(VideoPresenter, InAWindowTheVideoIsDrawnOnTopAndItsCloseButtonComesAtTheEnd) {
    testing_support::PlatformServicesScope services;
    // The setting and the window loop are in place before VendorPump::ensure, after which a
    // presenter and no auto-close are expected. The loop given here returns at once, as the test
    // runs the frames itself.
    Settings::set("headless", "0");
    Runner::setWindowLoop([](Scene&, const RunOptions&, const Runner::SceneLoad&) { return 0; });
    {
        // The inner block ends the scene before the setting and the window loop are put back.
        Scene scene;
        vendor::VendorPump::ensure(scene);
        ASSERT_NE(scene.findSystem<vendor::VideoPresenter>(), nullptr);
        auto& overlay = vendor::VideoOverlay::instance();
        EXPECT_FALSE(overlay.autoClose()) << "the player closes videos in a window";
        std::vector<bool> results;
        ASSERT_TRUE(overlay.play("Rewarded video", 3.0, [&](bool c) { results.push_back(c); }));
        scene.frame(1.0 / 60);
        GameObject* screen = scene.find("PlatformVideo");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(scene.isPersistent(screen));
        // At most a sixtieth of the 3.0 seconds has gone, and the label must still read 3, not 2.
        EXPECT_EQ(screen->findDescendant("Seconds")->getComponent<Text>()->text, "3");
        GameObject* closeButton = screen->findDescendant("Close");
        ASSERT_NE(closeButton, nullptr);
        EXPECT_FALSE(closeButton->activeSelf()) << "the close button appears when the countdown is over";
        overlay.close();
        EXPECT_EQ(results, std::vector<bool>{false}) << "closed during the countdown: skipped";
        scene.frame(1.0 / 60);
        scene.frame(1.0 / 60);
        EXPECT_EQ(scene.find("PlatformVideo"), nullptr);

        ASSERT_TRUE(overlay.play("Rewarded video", 0.5, [&](bool c) { results.push_back(c); }));
        // 60 frames are one second, twice the length of this video.
        for (int i = 0; i < 60; ++i) scene.frame(1.0 / 60);
        EXPECT_TRUE(overlay.active()) << "a finished video waits for its close button";
        // Looked up afresh, because the object behind screen went away with the first video.
        scene.find("PlatformVideo")->findDescendant("Close")->getComponent<Button>()->clickNow();
        EXPECT_EQ(results, (std::vector<bool>{false, true}));
    }
    Settings::set("headless", "1");
    Runner::setWindowLoop(nullptr);
}

}  // namespace

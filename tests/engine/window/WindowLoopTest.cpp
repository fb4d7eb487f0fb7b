/*
 * Runs real scenes through runWindowed on a display and checks how the loop treats them: pausing
 * on window events, feeding scripted touches, choosing the thread for loading and updates, and
 * handing back a failed load's code. Probe components sit in the scene and note what they are told
 * while the loop runs; the tests read those notes once runWindowed has returned, while the scene
 * that holds the probes is still alive. The quit request, the settings and the screen are reached
 * through static calls and outlast a scene, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/time/Clock.h"
#include "engine/window/SdlEvents.h"
#include "engine/window/WindowLoop.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

// Sends focus events from inside the running loop and records what the scene is told.
class FocusProbe : public Component {
public:
    // Filled in step with timeScales: the same index in both lists belongs to the same call.
    std::vector<bool> pauses;
    std::vector<float> timeScales;
    int frames = 0;
    void update() override {
        ++frames;
        // Updates have to go on while the scene is paused: only then can frame 8 send the event
        // that ends the pause begun here.
        if (frames == 5) postWindowEvent(WindowEvent::FocusLost);
        if (frames == 8) postWindowEvent(WindowEvent::FocusGained);
        if (frames == 11) {
            // Both events are posted within one update and must still arrive as two calls, true
            // and then false, not cancel out.
            postWindowEvent(WindowEvent::Minimized);
            postWindowEvent(WindowEvent::Restored);
        }
        if (frames == 14) {
            postWindowEvent(WindowEvent::Background);
            postWindowEvent(WindowEvent::Foreground);
        }
        // The pause test sets no frame limit, so this request is what ends its run.
        if (frames >= 16) Device::quit();
    }
    void onApplicationPause(bool paused) override {
        pauses.push_back(paused);
        // Read inside the callback, so the time scale must already have changed when the scene is
        // told.
        timeScales.push_back(Time::timeScale());
    }
};

// Records the thread of each update.
class ThreadProbe : public Component {
public:
    std::vector<std::thread::id> threads;
    void update() override { threads.push_back(std::this_thread::get_id()); }
};

class WindowLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
        Screen::reset();
        Device::clearQuit();
    }
    void TearDown() override {
        Device::clearQuit();
        Settings::set("script", "");
        Screen::reset();
    }
    testing_support::VirtualDisplay display;
};

TEST_F(WindowLoopTest, LosingFocusMinimisingOrTheBackgroundPausesAndComingBackResumes) {
    Scene scene;
    auto* probe = scene.createObject("Probe")->addComponent<FocusProbe>();
    RunOptions options;
    const int code = runWindowed(scene, options);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(probe->timeScales, (std::vector<float>{0, 1, 0, 1, 0, 1})) << "time stops while away";
    EXPECT_EQ(probe->frames, 16);
}

TEST_F(WindowLoopTest, AScriptedTapClicksAButtonInTheWindow) {
    const std::string script = std::string(KNOCKOUT_BINARY_DIR) + "/window-tap.json";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the loop starts.
    std::ofstream(script) << R"([{"t": 0.05, "phase": "began", "x": 270, "y": 480},
                                 {"t": 0.10, "phase": "ended", "x": 270, "y": 480}])";
    Settings::set("script", script);
    Scene scene;
    GameObject* canvas = scene.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* b = testing_support::widget(scene, canvas, "Play", Vector2(0.5f), Vector2(0.0f), Vector2(300, 120));
    b->addComponent<Image>();
    int clicks = 0;
    b->addComponent<Button>()->addListener([&clicks] { ++clicks; });
    RunOptions options;
    options.frames = 30;
    const int code = runWindowed(scene, options);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene.clock().frameCount, 30u);
}

// The window opens on a helper thread while the scene loads: the load and every frame still run on
// the caller's thread, and the renderer draws there with the context it was handed.
TEST_F(WindowLoopTest, TheFirstSceneLoadsOnTheCallingThreadWhileTheWindowOpensAndItsFramesRunThere) {
    Scene scene;
    // Stays null until the load has run, which is why it is checked before its threads are read.
    ThreadProbe* probe = nullptr;
    std::vector<std::thread::id> loads;
    const Runner::SceneLoad load = [&] {
        loads.push_back(std::this_thread::get_id());
        auto* camera = scene.createObject("Camera")->addComponent<Camera>();
        camera->backgroundColor = Color(0.8f, 0.2f, 0.1f, 1.0f);
        probe = scene.createObject("Probe")->addComponent<ThreadProbe>();
        return 0;
    };
    RunOptions options;
    options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/window-loaded-meanwhile.png";
    options.frames = 3;
    const int code = runWindowed(scene, options, load);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    ASSERT_EQ(code, 0);
    EXPECT_EQ(loads, std::vector<std::thread::id>{std::this_thread::get_id()}) << "loaded once, here";
    ASSERT_NE(probe, nullptr);
    // Comparing with three copies of this thread's id checks the frame count and the thread
    // together.
    EXPECT_EQ(probe->threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    const testing_support::Png png = testing_support::loadPng(options.screenshot);
    ASSERT_EQ(png.w, 540);
    EXPECT_LT(testing_support::distanceTo(png.at(270, 480), Color(0.8f, 0.2f, 0.1f, 1.0f)), 0.05f)
        << "the loaded scene's camera cleared the window";
}

TEST_F(WindowLoopTest, AFailingFirstSceneEndsTheRunWithItsCodeAndClosesTheWindowAgain) {
    Scene scene;
    // Placed in the scene before the run, so even a single frame after the failed load would leave
    // an entry.
    ThreadProbe* probe = scene.createObject("Probe")->addComponent<ThreadProbe>();
    RunOptions options;
    options.frames = 3;
    int loads = 0;
    const int code = runWindowed(scene, options, [&] { return ++loads, 3; });
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    EXPECT_EQ(code, 3);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(probe->threads.empty()) << "no frame runs after a failed load";
    // The window and SDL were closed properly: the next window opens and runs.
    EXPECT_EQ(runWindowed(scene, options), 0);
    // The failed run left the list empty, so all three entries come from the second run.
    EXPECT_EQ(probe->threads.size(), 3u);
}

}  // namespace

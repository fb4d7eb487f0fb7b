/*
 * Covers the life of component routines: start, suspension, resumption by the scene's frame, and
 * the ways they end. The host component offers small coroutines that write to its trace, so the
 * order of steps can be read back. Where freeing matters, a witness object inside the coroutine
 * sets a shared number to 0 when the coroutine's frame is destroyed. The first step runs within
 * startRoutine itself, so many traces have an entry before any frame has run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

class Host : public Component {
public:
    std::vector<std::string> trace;
    // Lives in the routine frame: its destructor tells whether the frame was freed.
    struct Witness {
        std::shared_ptr<int> alive;
        // The test holds its own share of the number, so it can still read the 0 after the routine
        // is gone.
        ~Witness() { *alive = 0; }
    };

    // With 2 steps the trace gets 0 at the start, 1 after one frame and "-done" after the second;
    // with 0 steps it ends inside the starting call. The tag is taken by value because the routine
    // outlives the caller's argument.
    Routine counter(std::string tag, int steps) {
        for (int i = 0; i < steps; ++i) {
            trace.push_back(tag + std::to_string(i));
            co_await nextFrame();
        }
        trace.push_back(tag + "-done");
    }
    Routine waiter(double t) {
        trace.push_back("begin");
        co_await seconds(t);
        trace.push_back("woke");
    }
    // Keeps only the pointer, so the flag has to outlive the routine.
    Routine untilFlag(bool* flag) {
        co_await until([flag] { return *flag; });
        trace.push_back("flag");
    }
    Routine selfStopping() {
        trace.push_back("a");
        stopRoutine("self");
        trace.push_back("b");  // runs: a self-stop ends at the next suspension
        co_await nextFrame();
        trace.push_back("never");
    }
    Routine witnessed(std::shared_ptr<int> alive) {
        Witness w{alive};
        for (;;) co_await nextFrame();
    }
};

// The member order matters: the object is made by the scene and the component by the object, and
// members are initialised from top to bottom.
struct Fixture : ::testing::Test {
    Scene scene;
    GameObject* obj = scene.createObject("host");
    Host* host = obj->addComponent<Host>();
};

TEST_F(Fixture, FirstStepRunsInsideTheStartingCall) {
    host->startRoutine("c", host->counter("x", 2));
    EXPECT_EQ(host->trace, (std::vector<std::string>{"x0"}));
    scene.frame(kStep);
    scene.frame(kStep);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"x0", "x1", "x-done"}));
    EXPECT_FALSE(host->isRoutineRunning("c"));
}

TEST_F(Fixture, RoutinesResumeInStartOrder) {
    host->startRoutine("b", host->counter("b", 3));
    host->startRoutine("a", host->counter("a", 3));
    // Drops b0 and a0, which were traced while starting. The names are started against
    // alphabetical order, so a scheduler sorted by name would fail here.
    host->trace.clear();
    scene.frame(kStep);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"b1", "a1"}));
}

TEST_F(Fixture, SecondsCountScaledTimeAtAnyFrameRate) {
    for (double fps : {30.0, 60.0, 120.0}) {
        Scene s;
        Host* h = s.createObject("h")->addComponent<Host>();
        h->startRoutine("w", h->waiter(0.5));
        int frames = 0;
        // The trace holds "begin" from the start, so a second entry means it woke. The frame limit
        // keeps a routine that never wakes from hanging the test.
        while (h->trace.size() < 2 && frames < 1000) {
            s.frame(1.0 / fps);
            ++frames;
        }
        // One frame of tolerance, because waking can only happen on a frame: at 30 fps, 15 or 16
        // frames both pass.
        EXPECT_NEAR(frames / fps, 0.5, 1.0 / fps + 1e-9) << "at " << fps << " fps";
    }
}

TEST_F(Fixture, NothingWakesWhileTimeIsStopped) {
    host->startRoutine("w", host->waiter(0.1));
    scene.clock().timeScale = 0;
    for (int i = 0; i < 100; ++i) scene.frame(kStep);
    EXPECT_EQ(host->trace.size(), 1u);
    scene.clock().timeScale = 1;
    // Seven frames make about 0.117 s, enough for the 0.1 s wait. The 100 stopped frames would
    // have covered it many times over.
    for (int i = 0; i < 7; ++i) scene.frame(kStep);
    EXPECT_EQ(host->trace.back(), "woke");
}

TEST_F(Fixture, UntilWaitsForThePredicate) {
    bool flag = false;
    host->startRoutine("u", host->untilFlag(&flag));
    scene.frame(kStep);
    EXPECT_TRUE(host->trace.empty());
    flag = true;
    scene.frame(kStep);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"flag"}));
}

TEST_F(Fixture, StopByNameEndsAtTheCurrentSuspensionAndFreesTheFrame) {
    auto alive = std::make_shared<int>(1);
    host->startRoutine("w", host->witnessed(alive));
    host->startRoutine("c", host->counter("c", 5));
    host->stopRoutine("w");
    // Checked without running a frame: stopRoutine itself destroys the suspended coroutine and its
    // locals.
    EXPECT_EQ(*alive, 0);
    EXPECT_TRUE(host->isRoutineRunning("c"));
    host->stopAllRoutines();
    scene.frame(kStep);
    // Routine "c" was stopped before it could resume even once, so only its first step is there.
    EXPECT_EQ(host->trace, (std::vector<std::string>{"c0"}));
}

TEST_F(Fixture, SelfStopFinishesTheCurrentStepOnly) {
    host->startRoutine("self", host->selfStopping());
    // Two more frames give a routine that wrongly survived its own stop the chance to write
    // "never".
    scene.frame(kStep);
    scene.frame(kStep);
    EXPECT_EQ(host->trace, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Fixture, DeactivationStopsRoutinesAndInactiveObjectsCannotStartThem) {
    auto alive = std::make_shared<int>(1);
    GameObject* child = scene.createObject("child", obj);
    Host* childHost = child->addComponent<Host>();
    childHost->startRoutine("w", childHost->witnessed(alive));
    obj->setActive(false);
    EXPECT_EQ(*alive, 0) << "deactivating a parent stops routines below it";
    LogCapture capture;
    // The coroutine object is created, but its body never starts: the call returns false, the
    // trace stays empty and a message is logged.
    EXPECT_FALSE(host->startRoutine("c", host->counter("c", 1)));
    EXPECT_TRUE(host->trace.empty());
    EXPECT_TRUE(capture.contains("not started"));
}

TEST_F(Fixture, DisabledComponentsKeepTheirRoutines) {
    host->startRoutine("c", host->counter("c", 3));
    // Unlike deactivating the object, disabling the component leaves its routines alone: c0 came
    // at the start and c1 follows in the next frame.
    host->setEnabled(false);
    scene.frame(kStep);
    EXPECT_EQ(host->trace.back(), "c1");
}

TEST_F(Fixture, DestroyingTheObjectFreesRunningRoutines) {
    auto alive = std::make_shared<int>(1);
    host->startRoutine("w", host->witnessed(alive));
    scene.destroy(obj);
    scene.frame(kStep);
    EXPECT_EQ(*alive, 0);
    EXPECT_EQ(scene.routines().count(), 0u);
}

// Many hosts with routines that end at different frames, so that finished ones are reaped and the
// rest move in the scheduler: stopping by name or all of one host still reaches exactly its routines.
TEST_F(Fixture, StoppingOneHostsRoutinesAfterOthersEndedReachesExactlyThem) {
    std::vector<Host*> hosts;
    std::vector<std::shared_ptr<int>> witnesses;
    for (int i = 0; i < 40; ++i) {
        Host* h = scene.createObject("h" + std::to_string(i))->addComponent<Host>();
        // The short routines take 0 to 3 steps, so some end at once and the rest over the next
        // three frames, which opens gaps among the running ones.
        h->startRoutine("short", h->counter("s", i % 4));
        witnesses.push_back(std::make_shared<int>(1));
        h->startRoutine("w", h->witnessed(witnesses.back()));
        h->startRoutine("long", h->counter("l", 100));
        hosts.push_back(h);
    }
    for (int f = 0; f < 6; ++f) scene.frame(kStep);
    // Each of the 40 hosts still has "w" and "long".
    ASSERT_EQ(scene.routines().count(), 80u) << "the short ones ended";
    hosts[7]->stopRoutine("w");
    hosts[8]->stopAllRoutines();
    // Takes effect at the end of the following frame; the two stop calls above act at once.
    scene.destroy(hosts[9]->gameObject());
    scene.frame(kStep);
    for (int i = 0; i < 40; ++i) {
        const bool stoppedW = i == 7 || i == 8 || i == 9;
        const bool stoppedLong = i == 8 || i == 9;
        EXPECT_EQ(*witnesses[static_cast<size_t>(i)], stoppedW ? 0 : 1) << "host " << i;
        // Host 9 has been freed, so its pointer must not be used; its witness is shared with the
        // test and was still readable above.
        if (i == 9) continue;
        EXPECT_EQ(hosts[static_cast<size_t>(i)]->isRoutineRunning("w"), !stoppedW) << "host " << i;
        EXPECT_EQ(hosts[static_cast<size_t>(i)]->isRoutineRunning("long"), !stoppedLong) << "host " << i;
        EXPECT_FALSE(hosts[static_cast<size_t>(i)]->isRoutineRunning("short")) << "host " << i;
    }
    // From 80, one went with host 7, two with host 8 and two with host 9.
    EXPECT_EQ(scene.routines().count(), 75u);
    // A routine started after the reaping is found by its host too.
    hosts[8]->startRoutine("long", hosts[8]->counter("again", 3));
    EXPECT_TRUE(hosts[8]->isRoutineRunning("long"));
    hosts[8]->stopRoutine("long");
    EXPECT_FALSE(hosts[8]->isRoutineRunning("long"));
}

}  // namespace

/*
 * Checks the order of calls within a scene frame, along with clock scaling, delayed destruction
 * and waking, by recording what runs as text. Components and a scene system call `note`, which
 * appends to the vector that `journal` points at; the fixture aims that pointer at its own `log`
 * for the length of a test. Tests drive a `Scene` through `frame`, then compare the log exactly
 * where order matters or count entries where it doesn't. Clearing the log between steps keeps
 * notes from setup or earlier frames out of the next comparison.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Null outside a `FrameOrder` test, in which case `note` drops its text instead of writing through
// a stale pointer.
std::vector<std::string>* journal = nullptr;
void note(const std::string& s) {
    if (journal) journal->push_back(s);
}

// Notes each lifecycle call under the method's own name, without an object name, so tests that
// compare whole logs put a single Recorder in the scene.
class Recorder : public Component {
public:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override {
        note("update");
        // The routine is started once, from the first update. Without the flag each frame would
        // add another endless routine, and "routine" would be noted more than once per frame.
        if (!started) {
            started = true;
            startRoutine("tick", tick());
        }
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    // Waits before noting, so the frame that starts the routine logs nothing from it; the first
    // "routine" entry comes one frame later.
    Routine tick() {
        for (;;) {
            co_await nextFrame();
            note("routine");
        }
    }
    bool started = false;
};

// Writes to the same journal as Recorder, so a single log shows how the system's phases interleave
// with the component calls.
class PhaseSystem : public SceneSystem {
public:
    explicit PhaseSystem(Scene&) {}
    void onInput(Scene&) override { note("input"); }
    void onFixedStep(Scene&, float) override { note("physics"); }
    void onAnimate(Scene&, float) override { note("animate"); }
    void onRender(Scene&) override { note("render"); }
    void onEndFrame(Scene&) override { note("endFrame"); }
};

// Notes its object's name as it wakes and is enabled; while `copies` lasts, waking also makes a copy
// of `source`, whose own Spawners may make more: tree walks that run inside tree walks.
class TreeSpawner : public Component {
public:
    // Static because the spawners that wake inside a copy must see the same source and draw on the
    // same remaining count as the one that made the copy.
    static inline GameObject* source = nullptr;
    static inline int copies = 0;
    void awake() override {
        note("awake " + gameObject()->name);
        if (copies > 0 && source) {
            // Counted down before the copy is made: spawners waking inside `instantiate` re-enter
            // this method, and the lower count is what ends the recursion.
            --copies;
            scene()->instantiate(*source, nullptr);
        }
    }
    void onEnable() override { note("enable " + gameObject()->name); }
    static void reflect(Reflector<TreeSpawner>&) {}
};
KNOCKOUT_COMPONENT(TreeSpawner);

// `journal` is cleared before the fixture and its `log` go away. A scene local to a test body ends
// earlier still, so notes made during its destruction still have a live vector to go to.
class FrameOrder : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> log;
};

TEST_F(FrameOrder, PhasesRunInTheDocumentedOrder) {
    Scene scene;
    scene.system<PhaseSystem>();
    // The fixed step equals the frame length used below, so one fixed step per frame is expected
    // and the logs can be compared whole.
    scene.clock().fixedDeltaTime = 1.0f / 60.0f;
    GameObject* o = scene.createObject("o");
    o->addComponent<Recorder>();
    // Both calls happen inside `addComponent`, before any frame; `start` waits for the first
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "onEnable"}));

    log.clear();
    scene.frame(1.0 / 60.0);  // first frame: start, no routine yet (started in update, waits a frame)
    EXPECT_EQ(log, (std::vector<std::string>{"input", "start", "fixedUpdate", "physics", "update", "animate",
                                             "lateUpdate", "render", "endFrame"}));
    // From the second frame on, "start" is gone and "routine" appears between "update" and
    // "animate".
    log.clear();
    scene.frame(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "fixedUpdate", "physics", "update", "routine", "animate",
                                             "lateUpdate", "render", "endFrame"}));
}

TEST_F(FrameOrder, NoFixedStepWhileTimeIsStoppedAndSeveralWhenBehind) {
    Scene scene;
    scene.system<PhaseSystem>();
    scene.createObject("o")->addComponent<Recorder>();
    scene.clock().timeScale = 0;
    log.clear();
    scene.frame(0.1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fixedUpdate"), 0);
    scene.clock().timeScale = 1;
    log.clear();
    scene.frame(0.1);  // 0.1 s at a 0.02 s step: five steps
    EXPECT_EQ(std::count(log.begin(), log.end(), "physics"), 5);
}

TEST_F(FrameOrder, DeltaTimeIsCappedAndScaled) {
    Scene scene;
    scene.clock().timeScale = 0.5f;
    scene.frame(2.0);
    // The 2 s frame is first capped to 1/3 s, then halved by the time scale, giving 1/6 s. The
    // unscaled delta keeps the full 2 s, with neither cap nor scale.
    EXPECT_FLOAT_EQ(scene.clock().deltaTime, (1.0f / 3.0f) * 0.5f);
    EXPECT_FLOAT_EQ(scene.clock().unscaledDeltaTime, 2.0f);
}

// The window tells the clock of focus loss and its return; a slow motion or a pause panel that
// writes the time scale meanwhile is not lost and does not restart the game early.
TEST_F(FrameOrder, AnInterruptionStopsTimeAndKeepsTheGamesTimeScaleForTheReturn) {
    Scene scene;
    // The static `Time` calls below act on the current scene, so this has to come first for them
    // to reach this scene's clock.
    scene.makeCurrent();
    Time::setTimeScale(0.5f);
    scene.clock().setInterrupted(true);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const double before = scene.clock().time;
    scene.frame(0.1);
    EXPECT_EQ(scene.clock().time, before);
    // A write during the interruption is kept as the requested scale while the effective scale
    // stays 0; it takes effect when the interruption ends.
    Time::setTimeScale(0.25f);
    EXPECT_EQ(Time::timeScale(), 0.0f) << "still interrupted";
    EXPECT_EQ(scene.clock().requestedTimeScale(), 0.25f);
    scene.clock().setInterrupted(false);
    EXPECT_EQ(Time::timeScale(), 0.25f);
    scene.clock().setInterrupted(false);
    EXPECT_EQ(Time::timeScale(), 0.25f) << "a second return changes nothing";
}

TEST_F(FrameOrder, DestructionHappensAtTheEndOfTheFrame) {
    Scene scene;
    GameObject* o = scene.createObject("doomed");
    o->addComponent<Recorder>();
    // The `Ref` turns false once the object is gone, so it can still be tested after the frame in
    // which the raw pointer becomes invalid.
    Ref<GameObject> ref(o);
    scene.frame(1.0 / 60.0);
    log.clear();
    scene.destroy(o);
    EXPECT_TRUE(ref) << "still alive until the frame ends";
    EXPECT_TRUE(o->destroying());
    scene.frame(1.0 / 60.0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 0) << "a doomed object gets no more updates";
    // The exact match also rules out fixed and late updates in the object's last frame, and fixes
    // disabling before destroying.
    EXPECT_EQ(log, (std::vector<std::string>{"onDisable", "onDestroy"}));
}

TEST_F(FrameOrder, DelayedDestructionCountsScaledTime) {
    Scene scene;
    Ref<GameObject> ref(scene.createObject("later"));
    scene.destroy(ref.get(), 0.5f);
    // 29 frames make about 0.483 s, just short of the 0.5 s delay. After the stopped stretch two
    // more frames bring it to about 0.517 s; a single one would land right on 0.5, where rounding
    // could decide.
    for (int i = 0; i < 29; ++i) scene.frame(1.0 / 60.0);
    EXPECT_TRUE(ref);
    scene.clock().timeScale = 0;
    for (int i = 0; i < 30; ++i) scene.frame(1.0 / 60.0);
    EXPECT_TRUE(ref) << "stopped time does not count";
    scene.clock().timeScale = 1;
    scene.frame(1.0 / 60.0);
    scene.frame(1.0 / 60.0);
    EXPECT_FALSE(ref);
}

TEST_F(FrameOrder, DestroyingAParentDestroysChildrenAndTheirComponents) {
    Scene scene;
    GameObject* parent = scene.createObject("parent");
    GameObject* child = scene.createObject("child", parent);
    Ref<Recorder> comp(child->addComponent<Recorder>());
    Ref<GameObject> childRef(child);
    // Only the parent is named for destruction; the child and its Recorder must go with it.
    scene.destroy(parent);
    scene.frame(1.0 / 60.0);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(comp);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(FrameOrder, AComponentAndItsObjectDestroyedInTheSameFrameEndOnce) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    Recorder* r = o->addComponent<Recorder>();
    scene.frame(1.0 / 60.0);
    log.clear();
    // The component is now due to end twice, by itself and through its object, yet `onDestroy`
    // must run once.
    scene.destroy(r);
    scene.destroy(o);
    scene.frame(1.0 / 60.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "onDestroy"), 1);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(FrameOrder, DestroyedComponentsLeaveTheirObjectAtTheEndOfTheFrame) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    Ref<Recorder> r(o->addComponent<Recorder>());
    scene.frame(1.0 / 60.0);
    log.clear();
    scene.destroy(r.get());
    // Lookup stops finding the component as soon as `destroy` is called, while its removal from
    // the object is checked after the frame.
    EXPECT_EQ(o->getComponent<Recorder>(), nullptr) << "a removed component is no longer found";
    scene.frame(1.0 / 60.0);
    EXPECT_FALSE(r);
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "onDestroy"), 1);
    EXPECT_TRUE(o->components().empty());
}

TEST_F(FrameOrder, InactiveObjectsAwakeWhenFirstActivated) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    // Switched off before the component is added, so `addComponent` wakes nothing, and neither
    // does a frame. Activation later runs both calls at once, inside `setActive`.
    o->setActive(false);
    o->addComponent<Recorder>();
    scene.frame(1.0 / 60.0);
    EXPECT_TRUE(log.empty());
    o->setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"awake", "onEnable"}));
    log.clear();
    o->setActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"onDisable"}));
}

// Waking or enabling a component may instantiate, which walks the new tree while the walk that
// woke it is half done. Each walk must go on over its own tree: every object of the tree switched on
// and of each copy (copies made while copies wake) wakes and is enabled exactly once.
TEST_F(FrameOrder, ObjectsMadeWhileATreeWakesWakeOnceAndTheRestOfTheTreeToo) {
    struct Case {
        const char* what;
        int copies;
    };
    const Case cases[] = {{"no copy", 0}, {"one copy", 1}, {"copies made by copies", 3}};
    for (const Case& k : cases) {
        Scene scene;
        // Built while the static `source` is null, so waking S1 to S3 here makes no copies. Their
        // notes are dropped by the clear before the root is switched on.
        GameObject* source = scene.createObject("S");
        for (const char* name : {"S1", "S2", "S3"}) scene.createObject(name, source)->addComponent<TreeSpawner>();
        GameObject* root = scene.createObject("R");
        // Off before its children exist, so all eight spawners below it, two per branch on two
        // levels, first wake in the single `setActive(true)` further down.
        root->setActive(false);
        for (const char* name : {"R1", "R2", "R3", "R4"}) {
            GameObject* c = scene.createObject(name, root);
            scene.createObject(std::string(name) + "a", c)->addComponent<TreeSpawner>();
            c->addComponent<TreeSpawner>();
        }
        log.clear();
        TreeSpawner::source = source;
        TreeSpawner::copies = k.copies;
        root->setActive(true);
        // The pointer is static and would outlive this case's scene; cleared, it can't lead the
        // next case's setup to copy a destroyed object.
        TreeSpawner::source = nullptr;
        std::map<std::string, int> awake, enabled;
        for (const std::string& line : log) {
            // Strips the prefix to leave the object name: "awake R1a" counts under "R1a".
            if (line.rfind("awake ", 0) == 0) ++awake[line.substr(6)];
            if (line.rfind("enable ", 0) == 0) ++enabled[line.substr(7)];
        }
        for (const char* name : {"R1", "R1a", "R2", "R2a", "R3", "R3a", "R4", "R4a"}) {
            EXPECT_EQ(awake[name], 1) << k.what << ": " << name;
            EXPECT_EQ(enabled[name], 1) << k.what << ": " << name;
        }
        for (const char* name : {"S1", "S2", "S3"}) {
            // The originals' notes were cleared, so these counts come from copies alone: three
            // copies give 3 for each name. With no copies the map lookup creates a 0, which
            // matches.
            EXPECT_EQ(awake[name], k.copies) << k.what << ": the copies' " << name;
            EXPECT_EQ(enabled[name], k.copies) << k.what << ": the copies' " << name;
        }
        log.clear();
    }
}

}  // namespace

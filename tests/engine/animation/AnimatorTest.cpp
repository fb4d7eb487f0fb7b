/*
 * Steps real scenes frame by frame and checks what an Animator does: which states it enters, which
 * events and hooks it calls, and where bones, properties and root motion end up. Clips and a
 * controller are registered from JSON text, and the fixture builds a small model on that
 * controller. Each test sets parameters or plays a state, advances the scene, then reads the
 * result from the animator, the transforms or small recording components. State behaviours are
 * named in the JSON rather than added by the tests, so they share data with them through
 * namespace-level pointers. Those pointers have to be set before the step that uses them and
 * cleared afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/PropertyAnimatable.h"
#include "engine/animation/RootMotionReceiver.h"
#include "engine/animation/StateBehaviour.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

// Receives animation events the way game components do: methods listed in reflect.
class AnimTestEventSink : public Component {
public:
    std::vector<std::string> calls;
    std::vector<std::string>* mirror = nullptr;  // outlives the component
    bool destroyOnEvent = false;
    static void reflect(Reflector<AnimTestEventSink>& r) {
        r.method("aniEvent", &AnimTestEventSink::aniEvent).method("footR", &AnimTestEventSink::footR);
    }
    // Records the event as "string:int"; an event whose JSON gives no int arrives with 0, so
    // "first" is logged as "first:0".
    void aniEvent(const std::string& s, int i) {
        calls.push_back(s + ":" + std::to_string(i));
        // The copy goes outside the component because calls disappears with it when the object is
        // destroyed.
        if (mirror) mirror->push_back(calls.back());
        // Destruction comes last, after the event has been logged in both places. It takes effect
        // at the end of the frame, so the component is still valid while this handler returns.
        if (destroyOnEvent) scene()->destroy(gameObject());
    }
    void footR() { calls.push_back("footR"); }
};
KNOCKOUT_COMPONENT(AnimTestEventSink);

// Sums the deltas handed over each step and counts the calls. It has no reflect and is not
// registered, so tests add it from code, and the animator finds it through the RootMotionReceiver
// interface.
class MotionHook : public Component, public RootMotionReceiver {
public:
    Vector3 total{0.0f};
    int calls = 0;
    void onAnimatorMove(const Vector3& d) override {
        total += d;
        ++calls;
    }
};

// A widget stand-in taking animated alpha (the real widgets implement the same interface).
class FadeProbe : public Component, public PropertyAnimatable {
public:
    float alpha = 1;
    bool acceptsAnimatedProperty(AnimatedProperty p) const override { return p == AnimatedProperty::Alpha; }
    // Property values travel as a Vector3 whatever the property; a single number such as alpha is
    // in x.
    void setAnimatedProperty(AnimatedProperty, const Vector3& v) override { alpha = v.x; }
};

// Points at the running test's log. While it is null the enter and exit hooks do nothing, so a
// state change outside a test has nowhere to write.
std::vector<std::string>* behaviourLog = nullptr;
class AnimTestEnterHook : public StateBehaviour {
public:
    std::string label;
    static void reflect(Reflector<AnimTestEnterHook>& r) { r.field("label", &AnimTestEnterHook::label); }
    // The label in the text shows that the field was filled from the controller's JSON: the Damage
    // state logs "enter Damage ouch".
    void onStateEnter(Animator&, const AnimatorState& s) override {
        if (behaviourLog) behaviourLog->push_back("enter " + s.name + " " + label);
    }
    void onStateExit(Animator&, const AnimatorState& s) override {
        if (behaviourLog) behaviourLog->push_back("exit " + s.name);
    }
};
KNOCKOUT_STATE_BEHAVIOUR(AnimTestEnterHook);

// Swaps the animator's controller when its state is entered, the way a game hook may.
Animator* swapTarget = nullptr;
// A strong reference, so the replacement controller stays alive until the hook has run; the test
// resets it afterwards.
std::shared_ptr<const AnimatorController> swapTo;
class AnimTestSwapHook : public StateBehaviour {
public:
    static void reflect(Reflector<AnimTestSwapHook>&) {}
    // Runs inside the animator's own step, which makes the swap happen while that step is still
    // using the old controller. It does nothing unless both pointers are set.
    void onStateEnter(Animator&, const AnimatorState&) override {
        if (swapTarget && swapTo) swapTarget->setController(ControllerRef{swapTo});
    }
};
KNOCKOUT_STATE_BEHAVIOUR(AnimTestSwapHook);

// Tells, at each event, whether the controller it watches is still alive.
std::weak_ptr<const AnimatorController> watched;
class AnimTestLifeWitness : public Component {
public:
    // One entry for each event received, in order, so its size also tells how many events arrived.
    std::vector<bool> alive;
    static void reflect(Reflector<AnimTestLifeWitness>& r) { r.method("aniEvent", &AnimTestLifeWitness::aniEvent); }
    void aniEvent(const std::string&, int) { alive.push_back(!watched.expired()); }
};
KNOCKOUT_COMPONENT(AnimTestLifeWitness);

// Registers the clips and the controller under fixed names, before each test. A key is its time
// followed by the value, and rotations are Euler angles in degrees: at_idle turns Arm from 0 to 90
// about x in one second, so it stands at 45 after half a second.
void addTestContent() {
    AnimationLibrary::addClipFromText("at_idle", R"({"length": 1, "loop": true,
        "bones": {"Arm": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]}},
        "events": [{"time": 0.5, "function": "footR"}]})");
    AnimationLibrary::addClipFromText("at_damage", R"({"length": 0.5,
        "bones": {"Arm": {"rotation": [[0, 0, 0, 45]]}}})");
    // Root motion covers 2 units along local z in a second, while Leg rises to 1 at 0.5 s and
    // sinks back. There is no Arm track, which lets a test see what happens to a bone the new
    // state leaves out.
    AnimationLibrary::addClipFromText("at_run", R"({"length": 1, "loop": true,
        "rootMotion": [[0, 0, 0, 0], [1, 0, 0, 2]],
        "bones": {"Body/Leg": {"position": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]]}}})");
    AnimationLibrary::addClipFromText("at_strike", R"({"length": 1,
        "events": [{"time": 0.3, "function": "aniEvent", "string": "strike", "int": 1}]})");
    // Both events share one time, so they fall in the same step whatever the frame rate and are
    // delivered in the order listed.
    AnimationLibrary::addClipFromText("at_double", R"({"length": 1, "events": [
        {"time": 0.3, "function": "aniEvent", "string": "first"},
        {"time": 0.3, "function": "aniEvent", "string": "second"}]})");
    // An empty path names the model itself, and the other paths are relative to it.
    AnimationLibrary::addClipFromText("at_props", R"({"length": 1, "properties": [
        {"path": "Icon", "property": "active", "keys": [[0, 1], [0.5, 0]]},
        {"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [1, 2, 2, 2]]},
        {"path": "Label", "property": "alpha", "keys": [[0, 1], [1, 0]]}]})");
    // Strike, Double and Props have no transition leading to them, so tests enter them with play.
    // Idle to Run fades over 0.2 s, while the other transitions give no duration and switch at
    // once. The any-state transition to Damage may restart Damage itself.
    AnimationLibrary::addControllerFromText("anim_test", R"({
      "parameters": [ {"name": "hit", "type": "trigger"}, {"name": "isMove", "type": "bool"},
                      {"name": "rate", "type": "float", "default": 1} ],
      "layers": [ { "name": "Base Layer", "entry": "Idle",
        "states": [
          {"name": "Idle", "clip": "at_idle",
           "transitions": [ {"to": "Run", "conditions": ["isMove"], "duration": 0.2} ]},
          {"name": "Run", "clip": "at_run", "speedParameter": "rate",
           "transitions": [ {"to": "Idle", "conditions": ["!isMove"]} ]},
          {"name": "Damage", "clip": "at_damage", "behaviours": [ {"type": "AnimTestEnterHook", "label": "ouch"} ],
           "transitions": [ {"to": "Idle", "exitTime": 1} ]},
          {"name": "Strike", "clip": "at_strike", "transitions": [ {"to": "Idle", "exitTime": 1} ]},
          {"name": "Double", "clip": "at_double"},
          {"name": "Props", "clip": "at_props"} ],
        "anyState": [ {"to": "Damage", "conditions": ["hit"], "canTransitionToSelf": true} ] } ] })");
}

// Gives each test a current scene, the shared content and a hook log. The content is registered
// before a model is made, since makeModel looks the controller up by name.
class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        addTestContent();
        behaviourLog = &hooks;
        scene.makeCurrent();
    }
    // hooks is declared after scene and so is destroyed before it. With the pointer cleared here,
    // a state exit reported while the scene is torn down cannot write to a dead vector.
    void TearDown() override { behaviourLog = nullptr; }

    // A model: Model (Animator, sink) with Arm, Body/Leg, Icon, Label below it.
    Animator* makeModel(const std::string& name = "Model") {
        GameObject* o = scene.createObject(name);
        scene.createObject("Arm", o);
        GameObject* body = scene.createObject("Body", o);
        scene.createObject("Leg", body);
        scene.createObject("Icon", o);
        scene.createObject("Label", o)->addComponent<FadeProbe>();
        // Each call replaces sink, so it belongs to the model made last. A test with several
        // models that needs their events must save the pointer after each call.
        sink = o->addComponent<AnimTestEventSink>();
        Animator* a = o->addComponent<Animator>();
        // The controller is set after the children exist, so the paths in its clips can be matched
        // to nodes already in place.
        a->setController(ControllerRef{AnimationLibrary::controller("anim_test")});
        return a;
    }

    void run(float seconds, int fps) {
        // Rounds to the nearest whole frame, so a product that lands just under an integer does
        // not lose one: 0.1 s at 60 fps gives about 6.5 after the addition and runs 6 frames.
        const int frames = static_cast<int>(seconds * static_cast<float>(fps) + 0.5f);
        for (int i = 0; i < frames; ++i) scene.frame(1.0 / fps);
    }

    Scene scene;
    AnimTestEventSink* sink = nullptr;
    std::vector<std::string> hooks;
};

}  // namespace

TEST_F(AnimatorFixture, TriggerEntersTheNamedStateWhileItPlays) {
    Animator* a = makeModel();
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    run(0.1f, 60);
    a->setTrigger("hit");
    scene.frame(1.0 / 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Damage"));
    EXPECT_FALSE(a->currentStateIs("Damage")) << "the test is by full name";
    run(0.4f, 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Damage")) << "the 0.5 s clip is still playing";
    // 24 frames have passed since Damage was entered; 12 more make 0.6 s, past the end of the 0.5
    // s clip, where exitTime 1 leads back to Idle.
    run(0.2f, 60);
    EXPECT_FALSE(a->currentStateIs("Base Layer.Damage"));
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    EXPECT_EQ(hooks, std::vector<std::string>({"enter Damage ouch", "exit Damage"}));
}

TEST_F(AnimatorFixture, TriggerSetTwiceFiresOneTransition) {
    Animator* a = makeModel();
    a->setTrigger("hit");
    // A trigger is a flag and not a counter: setting it again before a frame consumes it adds
    // nothing.
    a->setTrigger("hit");
    run(0.2f, 60);
    EXPECT_EQ(hooks, std::vector<std::string>({"enter Damage ouch"}));
    EXPECT_FALSE(a->isTriggerSet("hit"));
    // Set again later, it restarts the state (the any-state transition may go to itself).
    a->setTrigger("hit");
    scene.frame(1.0 / 60);
    // Restarting a state leaves it and enters it again, so the log grows by an exit and an enter,
    // from 1 to 3. The frame that makes the transition leaves the new state at time 0.
    EXPECT_EQ(hooks.size(), 3u);
    EXPECT_NEAR(a->currentNormalizedTime(), 0.0f, 1e-6);
}

TEST_F(AnimatorFixture, EventAtPointThreeFiresOnceAtThirtyAndAHundredTwentyFps) {
    for (int fps : {30, 120}) {
        Scene s;
        s.makeCurrent();
        GameObject* o = s.createObject("M");
        auto* events = o->addComponent<AnimTestEventSink>();
        auto* a = o->addComponent<Animator>();
        a->setController(ControllerRef{AnimationLibrary::controller("anim_test")});
        a->play("Strike");
        // Stops one frame short of 0.3 s: 8 frames at 30 fps reach 0.267 s, and 35 frames at 120
        // fps reach 0.292 s.
        for (int i = 0; i < fps * 3 / 10 - 1; ++i) s.frame(1.0 / fps);
        EXPECT_TRUE(events->calls.empty()) << fps << " fps: not before 0.3 s";
        // One more second passes the event and the end of Strike. Idle has then played less than
        // 0.3 s, so its own footR event at 0.5 does not get into the log.
        for (int i = 0; i < fps; ++i) s.frame(1.0 / fps);
        EXPECT_EQ(events->calls, std::vector<std::string>({"strike:1"})) << fps << " fps";
    }
}

TEST_F(AnimatorFixture, TimeScaleZeroFreezesStatesAndEvents) {
    Animator* a = makeModel();
    a->play("Strike");
    scene.clock().timeScale = 0;
    a->setTrigger("hit");
    // Frames still run, but with no scaled time passing, so neither the strike event nor the
    // pending trigger is handled.
    run(2.0f, 60);
    EXPECT_TRUE(sink->calls.empty());
    EXPECT_TRUE(a->currentStateIs("Base Layer.Strike"));
    EXPECT_TRUE(a->isTriggerSet("hit")) << "the trigger waits for time to run again";
    EXPECT_NEAR(a->currentNormalizedTime(), 0.0f, 1e-6);
    scene.clock().timeScale = 1;
    scene.frame(1.0 / 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Damage"));
}

TEST_F(AnimatorFixture, FrameThatStepsOverAnEventStillFiresItOnce) {
    Animator* a = makeModel();
    a->play("Strike");
    scene.frame(0.25);  // 0 .. 0.25
    scene.frame(0.25);  // 0.25 .. 0.5 passes 0.3
    scene.frame(0.25);
    EXPECT_EQ(sink->calls, std::vector<std::string>({"strike:1"}));
}

TEST_F(AnimatorFixture, NoEventsOnceTheObjectIsBeingDestroyed) {
    Animator* a = makeModel();
    std::vector<std::string> seen;
    sink->mirror = &seen;
    a->play("Strike");
    run(0.25f, 60);
    scene.destroy(a->gameObject());
    // This step would carry Strike from 0.25 to 0.35 s, over the event at 0.3. The log is read
    // through mirror because the sink goes away with the object.
    scene.frame(0.1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(AnimatorFixture, AHandlerThatDestroysTheObjectStopsTheRemainingEvents) {
    Animator* a = makeModel();
    std::vector<std::string> seen;
    sink->mirror = &seen;
    sink->destroyOnEvent = true;
    Ref<GameObject> model = a->gameObject();
    a->play("Double");
    // Both events come due in the same step. The first handler asks for destruction, and the
    // second event must be dropped although the object exists until the frame ends.
    run(1.0f, 30);
    EXPECT_FALSE(model) << "destroyed at the end of the frame";
    EXPECT_EQ(seen, std::vector<std::string>({"first:0"}));
}

TEST_F(AnimatorFixture, RootMotionReachesTheHookOnly) {
    Animator* a = makeModel();
    GameObject* o = a->gameObject();
    // A quarter turn about y makes local +z point along world +x, so the motion arriving in x
    // shows that the hook receives it turned into the object's facing.
    o->transform().setLocalEulerAngles({0, 90, 0});
    auto* hook = o->addComponent<MotionHook>();
    a->setBool("isMove", true);
    scene.frame(1.0 / 60);
    // The first frame only begins the 0.2 s fade: Idle is still the current state and Run is the
    // next one.
    ASSERT_TRUE(a->isInTransition());
    ASSERT_EQ(a->nextStateName(), "Base Layer.Run");
    run(1.0f, 60);
    ASSERT_TRUE(a->currentStateIs("Base Layer.Run"));
    EXPECT_GT(hook->calls, 50);
    // The clip moves 2 along local +z per second; the object faces +x. The cross-fade from Idle
    // (no root motion) takes a little at the start.
    EXPECT_GT(hook->total.x, 1.6f);
    EXPECT_LT(hook->total.x, 2.05f);
    EXPECT_NEAR(hook->total.z, 0.0f, 1e-4);
    EXPECT_EQ(o->transform().position(), Vector3(0)) << "the animator itself moves nothing";
}

TEST_F(AnimatorFixture, WithoutAHookRootMotionIsDiscarded) {
    Animator* a = makeModel();
    a->setBool("isMove", true);
    run(1.0f, 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Run"));
    EXPECT_EQ(a->gameObject()->transform().position(), Vector3(0));
    // Without a receiver the motion is not even computed for later use: lastRootMotion stays zero
    // as well as the position.
    EXPECT_EQ(a->lastRootMotion(), Vector3(0));
}

TEST_F(AnimatorFixture, BonesFollowTheClipsAndCrossFade) {
    Animator* a = makeModel();
    Transform& arm = a->gameObject()->findChild("Arm")->transform();
    Transform& leg = a->gameObject()->findChild("Body/Leg")->transform();
    run(0.5f, 60);
    EXPECT_NEAR(angleBetween(arm.localRotation(), quatFromEuler({45, 0, 0})), 0.0f, 1.0f);
    a->setBool("isMove", true);
    scene.frame(1.0 / 60);
    run(0.1f, 60);  // half of the 0.2 s fade into Run
    // Run has played about 0.1 s, where the Leg track is at 0.1 / 0.5 = 0.2. At half weight
    // against the rest height of 0 that gives 0.1, and the tolerance allows for a frame either
    // way.
    EXPECT_NEAR(leg.localPosition().y, 0.5f * (0.1f / 0.5f) * 1.0f * 1.0f, 0.06f);
    run(0.5f, 60);
    EXPECT_NEAR(angleBetween(arm.localRotation(), Quaternion(1, 0, 0, 0)), 0.0f, 0.01f)
        << "a bone the new state leaves alone returns to its rest pose";
}

TEST_F(AnimatorFixture, PropertyTracksDriveActiveScaleAndAlpha) {
    Animator* a = makeModel();
    GameObject* o = a->gameObject();
    GameObject* icon = o->findChild("Icon");
    // Switched off beforehand so that the check after the first frame proves that entering Props
    // applies the track's starting value of 1.
    icon->setActive(false);
    a->play("Props");
    scene.frame(0.25);
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_NEAR(o->transform().localScale().x, 1.25f, 1e-4);
    EXPECT_NEAR(o->findChild("Label")->getComponent<FadeProbe>()->alpha, 0.75f, 1e-4);
    // Active follows the track only when the track changes, so game code may switch it meanwhile.
    icon->setActive(false);
    scene.frame(0.1);
    EXPECT_FALSE(icon->activeSelf());
    // The clip goes from 0.35 to 0.55 s, over the key at 0.5 that turns the track to 0. At 0.65
    // the track still holds 0, so the icon switched on by hand in between stays on.
    scene.frame(0.2);
    EXPECT_FALSE(icon->activeSelf());
    icon->setActive(true);
    scene.frame(0.1);
    EXPECT_TRUE(icon->activeSelf());
}

TEST_F(AnimatorFixture, SpeedParameterScalesTheState) {
    Animator* a = makeModel();
    a->setFloat("rate", 2);
    // Needed although Run is played directly: with isMove false, Run's transition to Idle would be
    // taken.
    a->setBool("isMove", true);
    a->play("Run");
    // 0.25 s at rate 2 is half of the one-second clip.
    run(0.25f, 60);
    EXPECT_NEAR(a->currentNormalizedTime(), 0.5f, 0.02f);
}

TEST_F(AnimatorFixture, ReactivationRestartsFromTheEntryState) {
    Animator* a = makeModel();
    a->setBool("isMove", true);
    run(0.5f, 60);
    ASSERT_TRUE(a->currentStateIs("Base Layer.Run"));
    a->gameObject()->setActive(false);
    scene.frame(1.0 / 60);
    a->gameObject()->setActive(true);
    // Checked without a frame in between: reactivation itself puts the animator back in its entry
    // state, and the parameters return to their defaults.
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    EXPECT_FALSE(a->getBool("isMove"));
}

TEST_F(AnimatorFixture, DisabledAnimatorsAreNotAdvanced) {
    Animator* a = makeModel();
    Animator* b = makeModel("Other");
    EXPECT_EQ(scene.system<AnimationSystem>().animatorCount(), 2u);
    b->setEnabled(false);
    EXPECT_EQ(scene.system<AnimationSystem>().animatorCount(), 1u);
    a->play("Strike");
    // A disabled animator accepts play but its time does not move, and the system leaves it out of
    // its count.
    b->play("Strike");
    run(0.5f, 60);
    EXPECT_GT(a->currentNormalizedTime(), 0.4f);
    EXPECT_EQ(b->currentNormalizedTime(), 0.0f);
}

TEST_F(AnimatorFixture, UnknownParametersAndStatesAreIgnored) {
    Animator* a = makeModel();
    a->setTrigger("nothing");
    // hit is a trigger, so writing an integer to it must not set it off; otherwise the any-state
    // transition would enter Damage.
    a->setInteger("hit", 3);  // wrong type
    a->play("Nowhere");
    run(0.1f, 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    EXPECT_FALSE(a->isTriggerSet("hit"));
}

TEST_F(AnimatorFixture, TemplatesNameControllersByAssetReference) {
    std::string error;
    GameObject* proto = TemplateStore::addFromText("templates/test/animated", R"({
        "name": "Animated", "components": [ {"type": "Animator", "controller": "controller:anim_test"} ],
        "children": [ {"name": "Arm"} ] })", &error);
    ASSERT_NE(proto, nullptr) << error;
    GameObject* copy = scene.instantiate(*proto);
    Animator* a = copy->getComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->controllerAsset(), nullptr);
    EXPECT_EQ(a->controllerAsset()->name, "anim_test");
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle"));
    run(0.5f, 60);
    // After 0.5 s at_idle has turned Arm by about 45 degrees, which shows that the copy animates
    // its own child.
    EXPECT_GT(angleBetween(copy->findChild("Arm")->transform().localRotation(), Quaternion(1, 0, 0, 0)), 30.0f);

    GameObject* bad = TemplateStore::addFromText("templates/test/badanimated", R"({
        "name": "Bad", "components": [ {"type": "Animator", "controller": "controller:no_such_controller"} ] })",
                                                 &error);
    // The controller name is resolved while the template is read, so an unknown one makes the
    // whole template fail, with the name in the error.
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(error.find("no_such_controller"), std::string::npos) << error;
}

// A camera at the origin looking along +z; models at z = +10 are in view, at z = -10 behind it.
TEST_F(AnimatorFixture, OutOfViewTheBonesWaitWhileEventsAndRootMotionStayExact) {
    GameObject* eye = scene.createObject("Eye");
    eye->addComponent<Camera>();
    Animator* seen = makeModel("Seen");
    AnimTestEventSink* seenSink = sink;
    Animator* hidden = makeModel("Hidden");
    AnimTestEventSink* hiddenSink = sink;
    Animator* always = makeModel("Always");
    AnimTestEventSink* alwaysSink = sink;
    seen->gameObject()->transform().setPosition({0, 0, 10});
    hidden->gameObject()->transform().setPosition({3, 0, -10});
    // Same place and same content as the hidden model, so alwaysAnimate is the one difference and
    // its results are the reference for the hidden one.
    always->gameObject()->transform().setPosition({3, 0, -10});
    seen->alwaysAnimate = hidden->alwaysAnimate = false;
    always->alwaysAnimate = true;
    auto* hiddenHook = hidden->gameObject()->addComponent<MotionHook>();
    auto* alwaysHook = always->gameObject()->addComponent<MotionHook>();
    auto leg = [](Animator* a) { return a->gameObject()->findChild("Body/Leg")->transform().localPosition(); };

    run(0.75f, 60);  // Idle passes its event at 0.5
    for (Animator* a : {seen, hidden, always}) a->setBool("isMove", true);
    // Long enough to finish the 0.2 s fade, so the models are fully in Run with Leg raised.
    run(0.3f, 60);
    EXPECT_EQ(hiddenSink->calls, alwaysSink->calls);
    EXPECT_EQ(hiddenSink->calls, seenSink->calls);
    EXPECT_EQ(hiddenSink->calls, std::vector<std::string>{"footR"});
    EXPECT_EQ(hiddenHook->total, alwaysHook->total) << "root motion is the same out of view";
    EXPECT_EQ(hiddenHook->calls, alwaysHook->calls);
    EXPECT_TRUE(hidden->currentStateIs("Base Layer.Run"));
    EXPECT_GT(leg(always).y, 0.1f);
    EXPECT_GT(leg(seen).y, 0.1f) << "in view it poses";
    EXPECT_EQ(leg(hidden), Vector3(0)) << "out of view the bones wait";

    // Half a turn brings the models at z = -10 into view. One frame must be enough to catch up,
    // and the comparison is exact because both animators have advanced by the same steps.
    eye->transform().setLocalEulerAngles({0, 180, 0});
    scene.frame(1.0 / 60);
    EXPECT_EQ(leg(hidden), leg(always)) << "back in view it has the pose it would have had";
    EXPECT_EQ(hidden->gameObject()->findChild("Arm")->transform().localRotation(),
              always->gameObject()->findChild("Arm")->transform().localRotation());
}

// The animator keeps its bones between frames without asking each one: bones destroyed or moved
// away must count from the next frame.
TEST_F(AnimatorFixture, BonesThatAreDestroyedOrMovedAwayCountFromTheNextFrame) {
    Animator* a = makeModel();
    GameObject* o = a->gameObject();
    a->setBool("isMove", true);
    run(0.5f, 60);
    ASSERT_TRUE(a->currentStateIs("Base Layer.Run"));

    // A bone destroyed while it is animated: the others go on.
    GameObject* body = o->findChild("Body");
    // Leg, the bone that Run is moving at this moment, hangs below Body and goes with it.
    scene.destroy(body);
    run(0.25f, 60);
    a->setBool("isMove", false);
    run(0.5f, 60);
    Transform& arm = o->findChild("Arm")->transform();
    EXPECT_GT(angleBetween(arm.localRotation(), Quaternion(1, 0, 0, 0)), 1.0f) << "the arm still follows Idle";

    // A bone moved out from below the model is still the animator's, until it is destroyed.
    GameObject* elsewhere = scene.createObject("Elsewhere");
    // Kept as a pointer because the arm can no longer be found by path from the model once it has
    // a new parent.
    GameObject* armObject = o->findChild("Arm");
    armObject->setParent(elsewhere, false);
    const Quaternion before = armObject->transform().localRotation();
    run(0.25f, 60);
    EXPECT_GT(angleBetween(armObject->transform().localRotation(), before), 1.0f) << "moved away, still posed";
    scene.destroy(armObject);
    run(0.5f, 60);
    EXPECT_TRUE(a->currentStateIs("Base Layer.Idle")) << "the animator runs on without its bones";
}

// A root-motion hook added after another was removed gets the motion: the receivers were once
// looked up again only when the count of components changed, so a removal followed by an addition
// went unnoticed and the new hook got nothing.
TEST_F(AnimatorFixture, AHookAddedAfterAnotherWasRemovedGetsTheRootMotion) {
    Animator* a = makeModel();
    GameObject* o = a->gameObject();
    a->setBool("isMove", true);
    run(0.5f, 60);
    ASSERT_TRUE(a->currentStateIs("Base Layer.Run"));
    auto* hook = o->addComponent<MotionHook>();
    run(0.25f, 60);
    // 0.25 s is 15 frames; the bound of 14 leaves one frame for the new hook to be noticed.
    EXPECT_GE(hook->calls, 14) << "a hook added while the animator runs gets the root motion";
    scene.destroy(hook);
    // Lets the removal take effect before the second hook is added, so the two changes happen in
    // separate frames.
    scene.frame(1.0 / 60);
    auto* second = o->addComponent<MotionHook>();
    run(0.25f, 60);
    EXPECT_GE(second->calls, 14) << "and so does the next one, once the first is gone";
}

// Clips that share some bones at the same places and not others: each track must pose the node its
// own path names, whichever clips came before it in the controller.
TEST_F(AnimatorFixture, EachTrackPosesTheNodeItNamesWhateverTheClipsBeforeIt) {
    // Each track holds its own constant height, so a wrong value tells which track reached the
    // wrong node. A and X/A share a last name, which catches matching by name instead of by path.
    AnimationLibrary::addClipFromText("at_ab", R"({"length": 1, "bones": {
        "A": {"position": [[0, 0, 1, 0]]}, "B": {"position": [[0, 0, 2, 0]]}}})");
    AnimationLibrary::addClipFromText("at_ac", R"({"length": 1, "bones": {
        "A": {"position": [[0, 0, 3, 0]]}, "C": {"position": [[0, 0, 4, 0]]}}})");
    AnimationLibrary::addClipFromText("at_b", R"({"length": 1, "bones": {"B": {"position": [[0, 0, 5, 0]]}}})");
    AnimationLibrary::addClipFromText("at_axa", R"({"length": 1, "bones": {
        "A": {"position": [[0, 0, 6, 0]]}, "X/A": {"position": [[0, 0, 7, 0]]}}})");
    // The states have no transitions and are entered with play. AB2 uses the first clip again,
    // after clips with other sets of bones.
    AnimationLibrary::addControllerFromText("anim_order", R"({"layers": [ {"entry": "AB", "states": [
        {"name": "AB", "clip": "at_ab"}, {"name": "AC", "clip": "at_ac"},
        {"name": "B", "clip": "at_b"}, {"name": "AXA", "clip": "at_axa"}, {"name": "AB2", "clip": "at_ab"} ]} ]})");
    GameObject* model = scene.createObject("Model");
    const char* names[] = {"A", "B", "C", "X/A"};
    scene.createObject("A", model);
    scene.createObject("B", model);
    scene.createObject("C", model);
    scene.createObject("A", scene.createObject("X", model));
    Animator* a = model->addComponent<Animator>();
    a->setController(ControllerRef{AnimationLibrary::controller("anim_order")});
    struct Case {
        const char* state;
        float y[4];  // A, B, C, X/A; 0 is the rest pose
    };
    const Case cases[] = {
        {"AB", {1, 2, 0, 0}}, {"AC", {3, 0, 4, 0}}, {"B", {0, 5, 0, 0}}, {"AXA", {6, 0, 0, 7}}, {"AB2", {1, 2, 0, 0}}};
    // The zeros matter as much as the heights: going from AC to B must bring A back from 3 and C
    // back from 4 to the rest pose, as B has no tracks for them.
    for (const Case& c : cases) {
        a->play(c.state);
        scene.frame(1.0 / 60);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(model->findChild(names[i])->transform().localPosition().y, c.y[i]) << c.state << ": " << names[i];
    }
}

// A hook that swaps the controller in the middle of a step: the events the step gathered from the
// old controller's clips still reach the object, the old controller alive until they have, and it
// is let go of once the step is over.
TEST_F(AnimatorFixture, EventsGatheredBeforeAHookSwapsTheControllerOutliveIt) {
    // The event at 0.01 s lies within the first frame of 1/60 s, about 0.017 s, so the step that
    // gathers it is also the one that leaves Beat.
    AnimationLibrary::addClipFromText("at_swap_beat", R"({"length": 1, "loop": true,
        "events": [{"time": 0.01, "function": "aniEvent", "string": "beat"}]})");
    // Lets the controller built here by hand find its clips by name in the shared library.
    const auto resolve = [](const std::string& name) { return AnimationLibrary::clip(name); };
    // Built outside the library, so the animator holds the only reference to the first controller.
    std::shared_ptr<const AnimatorController> first = AnimatorController::fromJson(nlohmann::json::parse(R"({"layers": [ {
        "entry": "Beat", "states": [
          {"name": "Beat", "clip": "at_swap_beat", "loop": false, "transitions": [ {"to": "Swap", "exitTime": 0} ]},
          {"name": "Swap", "clip": "at_swap_beat", "behaviours": [ {"type": "AnimTestSwapHook"} ]} ]} ]})"),
                                                                                  "swap_first", resolve);
    swapTo = AnimationLibrary::controller("anim_test");
    GameObject* o = scene.createObject("Swapper");
    auto* witness = o->addComponent<AnimTestLifeWitness>();
    Animator* a = o->addComponent<Animator>();
    swapTarget = a;
    // This enters Beat, which has no behaviour, so the swap waits for the frame below to move on
    // to Swap.
    a->setController(ControllerRef{first});
    watched = first;
    // From here the animator is the owner left, and watched tells when it lets go without keeping
    // the controller alive itself.
    first.reset();
    ASSERT_FALSE(watched.expired());
    // In this one step Beat passes its event and gives way to Swap, whose hook replaces the
    // controller before the gathered event is delivered.
    scene.frame(1.0 / 60);
    // Disarms the hook again, so that entering a state with this behaviour later changes nothing.
    swapTarget = nullptr;
    swapTo.reset();
    EXPECT_EQ(a->controllerAsset(), AnimationLibrary::controller("anim_test").get()) << "the hook swapped it";
    EXPECT_EQ(witness->alive, std::vector<bool>({true})) << "the event of the first step, with its controller";
    EXPECT_TRUE(watched.expired()) << "nothing holds the first controller after the step";
}

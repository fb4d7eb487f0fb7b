/*
 * Drives animator state machines built from JSON and checks which state they are in, what they
 * report and which documents they refuse. A controller holds the fixed description, while a
 * playback object holds the current state, the next state during a fade, and the parameter values.
 * Tests reset a playback onto a controller, set parameters by index, advance by small times and
 * read the result back, often with a listener that logs callbacks in order. The controller must
 * outlive the playback and listener, which are given plain pointers to it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/core/Error.h"

using namespace engine;

namespace {

// One second long, so seconds and normalised time are the same number at speed 1. It does not ask
// to loop, so a state using it plays once unless the state says otherwise.
const char* kClip = R"({"length": 1})";

std::shared_ptr<const AnimatorController> controllerOf(const std::string& text) {
    // The clip has to be registered before the controller is read, because a state naming an
    // unknown clip is an error.
    AnimationLibrary::addClipFromText("ct_clip", kClip);
    return AnimationLibrary::addControllerFromText("ct", text);
}

// Puts all callbacks into one list of strings, so a test can check their order as well as their
// number, such as an exit coming before or after an enter.
struct Recorder : AnimatorPlayback::Listener {
    std::vector<std::string> log;
    // Must be set before the first advance: the exit and enter callbacks use it to turn a state
    // index into a name, and it starts out null.
    const AnimatorController* c = nullptr;
    void onPlaybackEvent(const AnimationEvent& e) override { log.push_back("event " + e.function); }
    void onPlaybackStateExit(int s) override { log.push_back("exit " + c->states[s].name); }
    void onPlaybackStateEnter(int s) override { log.push_back("enter " + c->states[s].name); }
};

// States are numbered in list order, A 0, B 1, C 2, and the tests compare against those numbers.
// With the defaults n = 2 and f = 0.5, two of the three conditions on A to B already hold, so
// setting "on" is enough to fire it.
const char* kMachine = R"({
  "parameters": [ {"name": "go", "type": "trigger"}, {"name": "n", "type": "int", "default": 2},
                  {"name": "on", "type": "bool"}, {"name": "f", "type": "float", "default": 0.5} ],
  "layers": [ { "name": "Base Layer", "entry": "A",
    "states": [
      {"name": "A", "clip": "ct_clip", "loop": true,
       "transitions": [ {"to": "B", "conditions": ["on", "n == 2", "f > 0.25"]} ]},
      {"name": "B", "clip": "ct_clip", "transitions": [ {"to": "A", "exitTime": 1} ]},
      {"name": "C", "clip": "ct_clip", "speed": 2, "speedParameter": "f"} ],
    "anyState": [ {"to": "C", "conditions": ["go"], "duration": 0.2} ] } ] })";

}  // namespace

TEST(AnimatorController, ReadsParametersStatesAndConditions) {
    auto c = controllerOf(kMachine);
    ASSERT_EQ(c->parameters.size(), 4u);
    // Defaults are kept as floats whatever the parameter's type, so the int 2 reads back as 2.0.
    EXPECT_EQ(c->parameters[1].defaultValue, 2.0f);
    // A state can be found by its layer-qualified name or by its short name, with the same index
    // either way.
    EXPECT_EQ(c->stateIndex("Base Layer.B"), 1);
    EXPECT_EQ(c->stateIndex("B"), 1);
    EXPECT_EQ(c->states[2].fullName, "Base Layer.C");
    const auto& t = c->states[0].transitions[0];
    ASSERT_EQ(t.conditions.size(), 3u);
    EXPECT_EQ(t.conditions[1].mode, ConditionMode::Equals);
    EXPECT_EQ(t.conditions[2].mode, ConditionMode::Greater);
    EXPECT_FLOAT_EQ(t.conditions[2].threshold, 0.25f);
    EXPECT_TRUE(c->states[0].loop);
    EXPECT_FALSE(c->states[1].loop) << "a state loops like its clip unless told";
}

TEST(AnimatorController, MachineFollowsConditionsExitTimesAndTriggers) {
    auto c = controllerOf(kMachine);
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    // reset() has no listener to report to, so although A is current at once, its enter callback
    // arrives with the first advance.
    p.reset(c.get());
    EXPECT_EQ(p.current().state, 0) << "the entry state is current from the start";
    p.advance(0.1f, 1, r);
    EXPECT_EQ(r.log, std::vector<std::string>({"enter A"}));
    p.setValue(c->parameterIndex("on"), 1);
    p.advance(0.1f, 1, r);
    EXPECT_EQ(p.current().state, 1);
    // B leaves at its exit time (normalised 1 = the end of its clip).
    p.setValue(c->parameterIndex("on"), 0);
    // B starts at time 0 in the step that chose it, so nine steps bring it to 0.9. The next one
    // uses 0.11 to reach 1.01, which keeps rounding in the sum from deciding whether the end was
    // passed. "on" was cleared first so that A does not go straight back to B.
    for (int i = 0; i < 9; ++i) p.advance(0.1f, 1, r);
    EXPECT_EQ(p.current().state, 1);
    p.advance(0.11f, 1, r);
    EXPECT_EQ(p.current().state, 0);
    // A trigger set twice fires one transition and is used up by it.
    const int go = c->parameterIndex("go");
    p.setValue(go, 1);
    p.setValue(go, 1);
    r.log.clear();
    // The step that starts the fade does not advance it: C is entered at time 0 and weight 0, and
    // the trigger is already used up.
    p.advance(0.05f, 1, r);
    // The 0.2 s cross-fade into C: A stays current while it fades out, C is the next state.
    EXPECT_EQ(p.current().state, 0);
    EXPECT_EQ(p.next().state, 2);
    EXPECT_EQ(p.value(go), 0.0f);
    EXPECT_TRUE(p.inTransition());
    EXPECT_NEAR(p.nextWeight(), 0.0f, 1e-6);
    EXPECT_EQ(r.log, std::vector<std::string>({"enter C"})) << "C starts playing with the fade";
    p.advance(0.1f, 1, r);
    // 0.1 s into a 0.2 s fade is half way.
    EXPECT_NEAR(p.nextWeight(), 0.5f, 1e-5);
    EXPECT_EQ(p.current().state, 0);
    // C plays at speed 2 x f (0.5): one second of clip per second.
    EXPECT_NEAR(p.next().time, 0.1f, 1e-5);
    p.advance(0.1f, 1, r);
    EXPECT_FALSE(p.inTransition());
    EXPECT_EQ(p.current().state, 2) << "C is current once the fade has run its 0.2 s";
    EXPECT_EQ(p.next().state, -1);
    // C keeps the time it gathered as the next state when it becomes current; it is not started
    // again.
    EXPECT_NEAR(p.current().time, 0.2f, 1e-5);
    EXPECT_EQ(r.log, std::vector<std::string>({"enter C", "exit A"})) << "A leaves when its fade out ends";
}

// A fade in progress can be cut short by an any-state transition, except one leading to the state
// already being faded to. The layer names no entry, so the first state in the list is used.
TEST(AnimatorController, AnyStateTransitionInterruptsACrossFadeFromItsDestination) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "to_b", "type": "trigger"}, {"name": "to_c", "type": "trigger"},
                      {"name": "again", "type": "trigger"} ],
      "layers": [ { "states": [
        {"name": "A", "clip": "ct_clip", "loop": true,
         "transitions": [ {"to": "B", "conditions": ["to_b"], "duration": 0.5} ]},
        {"name": "B", "clip": "ct_clip"}, {"name": "C", "clip": "ct_clip"} ],
        "anyState": [ {"to": "C", "conditions": ["to_c"], "duration": 0.2},
                      {"to": "B", "conditions": ["again"], "duration": 0.2} ] } ] })");
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    p.reset(c.get());
    p.advance(0.1f, 1, r);
    p.setValue(c->parameterIndex("to_b"), 1);
    p.advance(0.1f, 1, r);
    ASSERT_EQ(p.current().state, 0);
    ASSERT_EQ(p.next().state, 1);
    // Another any-state transition to B while heading there: skipped (no transition to itself).
    p.setValue(c->parameterIndex("again"), 1);
    p.advance(0.1f, 1, r);
    EXPECT_EQ(p.next().state, 1);
    // B began at 0 and has had one 0.1 s step since. A restarted fade would show 0 here.
    EXPECT_NEAR(p.next().time, 0.1f, 1e-5) << "the fade into B was not restarted";
    // The skipped transition did not use up this trigger. Left set, it would fire once the machine
    // is heading for C and send it back to B.
    p.setValue(c->parameterIndex("again"), 0);
    r.log.clear();
    p.setValue(c->parameterIndex("to_c"), 1);
    p.advance(0.1f, 1, r);
    // Interrupted: B, the state the fade led to, is current; C is the next state.
    EXPECT_EQ(p.current().state, 1);
    EXPECT_EQ(p.next().state, 2);
    // A is reported as left as soon as it drops out, although its 0.5 s fade had not finished.
    EXPECT_EQ(r.log, std::vector<std::string>({"exit A", "enter C"}));
    // This covers the whole 0.2 s of the new fade, so B leaves and C becomes current in one step.
    p.advance(0.2f, 1, r);
    EXPECT_EQ(p.current().state, 2);
    EXPECT_FALSE(p.inTransition());
    EXPECT_EQ(r.log, std::vector<std::string>({"exit A", "enter C", "exit B"}));
}

TEST(AnimatorController, TriggerStaysSetUntilATransitionUsesIt) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "hit", "type": "trigger"}, {"name": "ready", "type": "bool"} ],
      "layers": [ { "states": [
        {"name": "Idle", "clip": "ct_clip", "transitions": [ {"to": "Hit", "conditions": ["hit", "ready"]} ]},
        {"name": "Hit", "clip": "ct_clip"} ] } ] })");
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    p.reset(c.get());
    p.setValue(c->parameterIndex("hit"), 1);
    // In these steps "hit" holds but "ready" does not. Testing a transition must not use up the
    // trigger; only taking it does, otherwise the hit would be lost before "ready" is set.
    for (int i = 0; i < 5; ++i) p.advance(0.1f, 1, r);
    EXPECT_EQ(p.current().state, 0);
    EXPECT_EQ(p.value(c->parameterIndex("hit")), 1.0f);
    p.setValue(c->parameterIndex("ready"), 1);
    p.advance(0.1f, 1, r);
    EXPECT_EQ(p.current().state, 1);
    EXPECT_EQ(p.value(c->parameterIndex("hit")), 0.0f);
}

// A step of zero time does not even test transitions: the trigger is set and its any-state
// transition could fire, yet after ten such steps it is still waiting and A's time has not moved.
TEST(AnimatorController, FrozenStepChangesNothing) {
    auto c = controllerOf(kMachine);
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    p.reset(c.get());
    p.advance(0.1f, 1, r);
    p.setValue(c->parameterIndex("go"), 1);
    for (int i = 0; i < 10; ++i) p.advance(0, 1, r);
    EXPECT_EQ(p.current().state, 0);
    EXPECT_NEAR(p.current().time, 0.1f, 1e-6);
    EXPECT_EQ(p.value(c->parameterIndex("go")), 1.0f);
}

// An exit time is met by passing it within a step, not by being beyond it. At 0.8 the condition
// holds but 0.5 is already behind, so the machine waits until the step from 1.4 to 1.55 passes
// 1.5.
TEST(AnimatorController, LoopingExitTimeFiresOncePerCycle) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "stop", "type": "bool"} ],
      "layers": [ { "states": [
        {"name": "Walk", "clip": "ct_clip", "loop": true,
         "transitions": [ {"to": "Stand", "conditions": ["stop"], "exitTime": 0.5} ]},
        {"name": "Stand", "clip": "ct_clip"} ] } ] })");
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    p.reset(c.get());
    p.advance(0.7f, 1, r);  // past 0.5 of the first cycle
    // Index 0 is "stop", the only parameter.
    p.setValue(0, 1);
    p.advance(0.1f, 1, r);
    EXPECT_EQ(p.current().state, 0) << "waits for the exit time of the next cycle";
    p.advance(0.6f, 1, r);  // 1.4
    EXPECT_EQ(p.current().state, 0);
    p.advance(0.15f, 1, r);  // 1.55: the second cycle passes 0.5
    EXPECT_EQ(p.current().state, 1);
}

TEST(AnimatorController, MalformedControllersNameTheProblem) {
    struct Case {
        // A std::string and not a plain pointer, because some texts are joined from pieces and the
        // temporary result would be gone by the time the loop reads it.
        std::string text;
        const char* expected;
    };
    // A valid list of states, reused so that the fault in those cases lies in what surrounds it.
    const std::string states = R"("states": [{"name": "A", "clip": "ct_clip"}])";
    // Among the rules covered: a trigger can only be named, not compared; a number must parse; a
    // transition needs a condition or an exit time; an any-state transition needs a condition;
    // state names must be unique; and only triggers can be listed for clearing.
    const Case cases[] = {
        {R"({"layers": []})", "base layer"},
        {R"({"layers": [{)" + states + R"(}, {)" + states + R"(}]})", "only one layer"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "no_such_clip"}]}]})", "no_such_clip"},
        {R"({"layers": [{"entry": "Z", )" + states + R"(}]})", "unknown state \"Z\""},
        {R"({"layers": [{"states": [{"name": "A", "clip": "ct_clip", "transitions": [{"to": "A", "conditions": ["x"]}]}]}]})",
         "unknown parameter \"x\""},
        {R"({"parameters": [{"name": "t", "type": "trigger"}], "layers": [{"states": [{"name": "A", "clip": "ct_clip",
            "transitions": [{"to": "A", "conditions": ["t == 1"]}]}]}]})", "does not suit"},
        {R"({"parameters": [{"name": "i", "type": "int"}], "layers": [{"states": [{"name": "A", "clip": "ct_clip",
            "transitions": [{"to": "A", "conditions": ["i == one"]}]}]}]})", "bad number"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "ct_clip", "transitions": [{"to": "A"}]}]}]})",
         "a condition or an exit time"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "ct_clip"}, {"name": "A", "clip": "ct_clip"}]}]})",
         "duplicate state"},
        {R"({"parameters": [{"name": "b", "type": "bool", "default": 3}], "layers": [{)" + states + R"(}]})",
         "does not match"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"states": [{"name": "A", "clip": "ct_clip"}],
            "anyState": [{"to": "A", "conditions": ["b"], "clearTriggers": ["b"]}]}]})", "is not a trigger"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "ct_clip"}], "anyState": [{"to": "A"}]}]})",
         "at least one condition"},
    };
    // Registered first so that the cases using this clip fail for their own fault and not for a
    // missing clip.
    AnimationLibrary::addClipFromText("ct_clip", kClip);
    for (const Case& c : cases) {
        try {
            AnimationLibrary::addControllerFromText("bad", c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorController, MissingFileIsAContentError) {
    // The same missing name throws from controller() and gives null from tryController(), so a
    // caller chooses by whether absence is an error.
    EXPECT_THROW(AnimationLibrary::controller("does_not_exist"), ContentError);
    EXPECT_EQ(AnimationLibrary::tryController("does_not_exist"), nullptr);
    EXPECT_THROW(AnimationLibrary::clip("../secrets"), ContentError);
}

// Any-state transitions that begin with the same condition are tested as one run, skipped while that
// condition fails; the first transition in the list whose conditions hold must still win, across
// runs that share a gate but are not neighbours.
TEST(AnimatorController, AnyStateRunsKeepTheOrderOfTheList) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "a", "type": "trigger"}, {"name": "b", "type": "trigger"},
                      {"name": "n", "type": "int"} ],
      "layers": [ { "states": [
        {"name": "Rest", "clip": "ct_clip", "loop": true}, {"name": "A1", "clip": "ct_clip", "loop": true},
        {"name": "A2", "clip": "ct_clip", "loop": true}, {"name": "B", "clip": "ct_clip", "loop": true},
        {"name": "AnyA", "clip": "ct_clip", "loop": true}, {"name": "N3", "clip": "ct_clip", "loop": true} ],
        "anyState": [ {"to": "A1", "conditions": ["a", "n == 1"]}, {"to": "A2", "conditions": ["a", "n == 2"]},
                      {"to": "B", "conditions": ["b"]}, {"to": "AnyA", "conditions": ["a"]},
                      {"to": "N3", "conditions": ["n == 3"]} ] } ] })");
    // The five transitions form four runs: A1 with A2, then B, AnyA and N3. AnyA is also gated by
    // a, but B stands between, and joining it to the first run would let it win over B when both
    // triggers are set.
    ASSERT_EQ(c->anyStateRuns.size(), 4u);
    EXPECT_EQ(c->anyStateRuns[0].end, 2u) << "the two transitions gated by a form one run";
    EXPECT_TRUE(c->anyStateRuns[0].gated);
    struct Case {
        bool a, b;
        int n;
        const char* lands;
    };
    // With a, b and n = 5 the first run's gate holds but neither n matches, so the search goes on
    // to B. With n = 2 the same triggers stop at A2. With a and n = 3, AnyA comes before N3 in the
    // list and wins.
    for (const Case& k : {Case{true, false, 1, "A1"}, Case{true, false, 2, "A2"}, Case{true, true, 2, "A2"},
                          Case{true, true, 5, "B"}, Case{true, false, 5, "AnyA"}, Case{false, false, 3, "N3"},
                          Case{true, false, 3, "AnyA"}, Case{false, true, 3, "B"}, Case{false, false, 0, "Rest"}}) {
        AnimatorPlayback p;
        Recorder r;
        r.c = c.get();
        p.reset(c.get());
        // A first step with nothing set settles the machine in Rest, so the next step alone
        // decides where it lands. The transitions have no duration, so the target is current
        // straight away.
        p.advance(0.1f, 1, r);
        p.setValue(c->parameterIndex("a"), k.a ? 1.0f : 0.0f);
        p.setValue(c->parameterIndex("b"), k.b ? 1.0f : 0.0f);
        p.setValue(c->parameterIndex("n"), static_cast<float>(k.n));
        p.advance(0.1f, 1, r);
        EXPECT_EQ(c->states[static_cast<size_t>(p.current().state)].name, k.lands)
            << "a " << k.a << " b " << k.b << " n " << k.n;
    }
}

// Parameters are found by name through their length and first eight bytes, then the whole name:
// names that share both, or only one of them, must each still find their own index.
TEST(AnimatorController, ParametersAreFoundByTheirWholeName) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "attackSpeed", "type": "float"}, {"name": "attackSpeeX", "type": "float"},
                      {"name": "attack", "type": "trigger"}, {"name": "attackType", "type": "int"},
                      {"name": "a", "type": "bool"}, {"name": "isMove", "type": "bool"},
                      {"name": "attackSpeedUp", "type": "float"} ],
      "layers": [ { "name": "Base Layer", "entry": "A", "states": [ {"name": "A", "clip": "ct_clip"} ] } ] })");
    // "attackSpeed" and "attackSpeeX" agree in length and first eight bytes, and "attackSpeeY"
    // agrees with both yet is absent. "attackSpeedUp" shares only the beginning, while "isMove"
    // and "attack" share only the length. Names not in the list give -1, the empty one included.
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"attackSpeed", 0}, {"attackSpeeX", 1}, {"attack", 2},    {"attackType", 3}, {"a", 4},
        {"isMove", 5},      {"attackSpeedUp", 6}, {"attackSpeeY", -1}, {"attac", -1},  {"", -1},
        {"isMovE", -1},     {"attackSpeedU", -1}, {"b", -1},
    };
    for (const auto& k : cases) EXPECT_EQ(c->parameterIndex(k.name), k.index) << "\"" << k.name << "\"";
}

// After a step in which no transition's conditions held, the machine may pass over them until a value
// or a state changes: each change below comes after quiet steps and must still fire at the next step.
TEST(AnimatorController, AChangeAfterQuietStepsStillFiresItsTransition) {
    auto c = controllerOf(R"({
      "parameters": [ {"name": "on", "type": "bool"}, {"name": "n", "type": "int"},
                      {"name": "f", "type": "float"}, {"name": "go", "type": "trigger"},
                      {"name": "home", "type": "bool", "default": true} ],
      "layers": [ { "states": [
        {"name": "A", "clip": "ct_clip", "loop": true,
         "transitions": [ {"to": "B", "conditions": ["on"]}, {"to": "C", "conditions": ["n == 3"]},
                          {"to": "D", "conditions": ["f > 0.5"]} ]},
        {"name": "B", "clip": "ct_clip", "loop": true, "transitions": [ {"to": "C", "conditions": ["!on"]} ]},
        {"name": "C", "clip": "ct_clip", "loop": true},
        {"name": "D", "clip": "ct_clip", "loop": true},
        {"name": "E", "clip": "ct_clip", "loop": true,
         "transitions": [ {"to": "D", "conditions": ["n == 0"], "exitTime": 0.5} ]} ],
        "anyState": [ {"to": "C", "conditions": ["go"]},
                      {"to": "A", "conditions": ["home", "n == 7"], "duration": 0.5} ] } ] })");
    const int on = c->parameterIndex("on"), n = c->parameterIndex("n"), f = c->parameterIndex("f");
    const int go = c->parameterIndex("go");
    struct Case {
        const char* what;
        // Runs between the quiet steps and the step that is checked. It gets the recorder too,
        // since play() and crossFade() report to a listener.
        std::function<void(AnimatorPlayback&, Recorder&)> change;
        int current;  // after the step that follows the change
        int next;
    };
    const Case cases[] = {
        {"a bool set", [&](AnimatorPlayback& p, Recorder&) { p.setValue(on, 1); }, 1, -1},
        {"an int reaching its value", [&](AnimatorPlayback& p, Recorder&) { p.setValue(n, 3); }, 2, -1},
        {"a float passing its threshold", [&](AnimatorPlayback& p, Recorder&) { p.setValue(f, 0.75f); }, 3, -1},
        {"a trigger set", [&](AnimatorPlayback& p, Recorder&) { p.setValue(go, 1); }, 2, -1},
        {"a value set to what it was", [&](AnimatorPlayback& p, Recorder&) { p.setValue(on, 0); }, 0, -1},
        // The values stay as they were; the new state's own transition holds with them.
        {"a state played", [&](AnimatorPlayback& p, Recorder& r) { p.play(1, 0, r); }, 2, -1},
        // Heading to D, the any-state transition back to A is no longer skipped.
        {"a cross-fade started",
         [&](AnimatorPlayback& p, Recorder& r) {
             // With n = 7 and "home" true, the any-state transition to A holds but is skipped
             // while A is current. Once the fade leads to D it may fire: it interrupts the fade,
             // so D becomes current and A next, which gives the expected 3 and 0.
             p.setValue(n, 7);
             p.play(0, 0, r);
             p.advance(0.1f, 1, r);
             p.crossFade(3, 0.5f, r);
         },
         3, 0},
        // A transition with an exit time whose conditions hold is tested at every step until it comes.
        {"an exit time coming", [&](AnimatorPlayback& p, Recorder& r) { p.play(4, 0.3f, r); }, 4, -1},
    };
    for (const Case& k : cases) {
        AnimatorPlayback p;
        Recorder r;
        r.c = c.get();
        p.reset(c.get());
        // None of A's transitions holds with the defaults, and both any-state ones fail too: "go"
        // is unset, and "home" is true but n is not 7. These steps give the machine the chance to
        // start passing over the tests.
        for (int i = 0; i < 3; ++i) p.advance(0.1f, 1, r);
        ASSERT_EQ(p.current().state, 0) << k.what;
        k.change(p, r);
        // One step only: the change must take effect at once, not a step later.
        p.advance(0.1f, 1, r);
        EXPECT_EQ(p.current().state, k.current) << k.what;
        EXPECT_EQ(p.next().state, k.next) << k.what;
    }
    // The exit time: E leaves for D once its cycle passes half way, not before.
    AnimatorPlayback p;
    Recorder r;
    r.c = c.get();
    p.reset(c.get());
    p.advance(0.1f, 1, r);
    // E starts at 0.3 and its condition n == 0 already holds, so only the exit time at 0.5 keeps
    // it. Two steps of 0.05 reach 0.4 and it stays; the step of 0.15 reaches 0.55, passes 0.5 and
    // leaves for D.
    p.play(4, 0.3f, r);
    for (int i = 0; i < 2; ++i) {
        p.advance(0.05f, 1, r);
        EXPECT_EQ(p.current().state, 4) << "step " << i;
    }
    p.advance(0.15f, 1, r);
    EXPECT_EQ(p.current().state, 3) << "past the exit time";
}

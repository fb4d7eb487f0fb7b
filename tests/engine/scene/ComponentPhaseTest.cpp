// The scene skips per-frame calls a component type does not override; an inherited override still counts.
#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// With nothing overridden, the phase mask is 0, so no per-frame loop has a reason to call this
// type.
struct Plain : Component {};
struct Ticking : Component {
    int updates = 0, lates = 0;
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};
// Declares nothing itself: its mask has to come from the overrides in Ticking, or a derived
// component would silently stop ticking.
struct InheritsTicking : Ticking {};
struct Fixed : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};
// The second update makes the plain expression &Overloaded::update ambiguous, so override
// detection has to cope with an overload set and still report the update phase.
struct Overloaded : Component {
    void update() override {}
    void update(int) {}
};

static_assert(componentPhasesOf<Plain>() == 0);
static_assert(componentPhasesOf<Ticking>() == (kPhaseUpdate | kPhaseLateUpdate));
static_assert(componentPhasesOf<InheritsTicking>() == (kPhaseUpdate | kPhaseLateUpdate));
static_assert(componentPhasesOf<Fixed>() == kPhaseFixedUpdate);
// Tests the update bit alone and leaves open which other bits the mask holds for such a type.
static_assert(componentPhasesOf<Overloaded>() & kPhaseUpdate);

// None of these types is registered, so the calls have to work from the type given to
// addComponent, without a registry entry.
TEST(ComponentPhase, InheritedAndUnregisteredOverridesStillRun) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    auto* inherited = o->addComponent<InheritsTicking>();
    auto* fixed = o->addComponent<Fixed>();
    o->addComponent<Plain>();
    for (int i = 0; i < 3; ++i) scene.frame(1.0 / 60.0);
    EXPECT_EQ(inherited->updates, 3);
    EXPECT_EQ(inherited->lates, 3);
    // Three frames make 0.05 s, which at a 0.02 s step holds two whole fixed steps with 0.01 s
    // left over, hence a lower bound instead of three.
    EXPECT_GE(fixed->steps, 2);
}

// A component switched off is passed over without being looked at; every way of switching it on
// again must bring its calls back from the next loop over the components, in that same frame too.
struct Counted : Component {
    int updates = 0, lates = 0, steps = 0;
    void fixedUpdate() override { ++steps; }
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};
// Flips another component from inside the update loop. It does nothing while target is null, so a
// test can run plain frames first.
struct Switcher : Component {
    Component* target = nullptr;
    bool enable = true;
    void update() override {
        if (target) target->setEnabled(enable);
    }
};

// Each case pairs a way of switching off with a way back on. The component counts as on only when
// its own flag, its object and the parents above are all on, so the cases change these in
// different orders.
TEST(ComponentPhase, AComponentSwitchedOffAndOnAgainIsCalledAgain) {
    struct Case {
        const char* name;
        void (*off)(GameObject& parent, GameObject& self, Counted& c, GameObject& spare);
        void (*on)(GameObject& parent, GameObject& self, Counted& c, GameObject& spare);
    };
    const Case cases[] = {
        {"component disabled", [](GameObject&, GameObject&, Counted& c, GameObject&) { c.setEnabled(false); },
         [](GameObject&, GameObject&, Counted& c, GameObject&) { c.setEnabled(true); }},
        {"object deactivated", [](GameObject&, GameObject& o, Counted&, GameObject&) { o.setActive(false); },
         [](GameObject&, GameObject& o, Counted&, GameObject&) { o.setActive(true); }},
        {"parent deactivated", [](GameObject& p, GameObject&, Counted&, GameObject&) { p.setActive(false); },
         [](GameObject& p, GameObject&, Counted&, GameObject&) { p.setActive(true); }},
        {"moved under an inactive object and back",
         [](GameObject&, GameObject& o, Counted&, GameObject& spare) { o.setParent(&spare); },
         [](GameObject& p, GameObject& o, Counted&, GameObject&) { o.setParent(&p); }},
        {"disabled while its object was off, enabled once the object is on again",
         [](GameObject&, GameObject& o, Counted& c, GameObject&) {
             o.setActive(false);
             c.setEnabled(false);
             // The object is active again, but the component's own flag still holds it off;
             // reactivating an object must not override that flag.
             o.setActive(true);
         },
         [](GameObject&, GameObject&, Counted& c, GameObject&) { c.setEnabled(true); }},
        {"enabled while its object was off, the object switched on after",
         [](GameObject&, GameObject&, Counted& c, GameObject&) { c.setEnabled(false); },
         [](GameObject&, GameObject& o, Counted& c, GameObject&) {
             o.setActive(false);
             // Enabling under an inactive object must not start calls yet; the setActive that
             // follows has to pick the component up.
             c.setEnabled(true);
             o.setActive(true);
         }},
        {"inactive parent switched on under its own inactive parent first",
         [](GameObject& p, GameObject& o, Counted&, GameObject&) {
             o.setActive(false);
             p.setActive(false);
         },
         [](GameObject& p, GameObject& o, Counted&, GameObject&) {
             // The object's own flag goes on while its parent is still off, so nothing may run
             // yet. Switching the parent on must then reach down to the component.
             o.setActive(true);
             p.setActive(true);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Scene scene;
        GameObject* parent = scene.createObject("parent");
        GameObject* spare = scene.createObject("spare");
        // Off before any case runs, so moving self below it is enough to switch self off.
        spare->setActive(false);
        GameObject* self = scene.createObject("self", parent);
        auto* c = self->addComponent<Counted>();
        // A frame of 0.02 s is as long as the fixed step, so fixedUpdate can be counted per frame
        // just like the other two calls.
        scene.frame(0.02);
        const int updates = c->updates, lates = c->lates, steps = c->steps;
        EXPECT_EQ(updates, 1);
        k.off(*parent, *self, *c, *spare);
        for (int i = 0; i < 3; ++i) scene.frame(0.02);
        // The counters must stand still for three whole frames, not only for the first one after
        // the switch.
        EXPECT_EQ(c->updates, updates);
        EXPECT_EQ(c->lates, lates);
        EXPECT_EQ(c->steps, steps);
        k.on(*parent, *self, *c, *spare);
        for (int i = 0; i < 3; ++i) scene.frame(0.02);
        // Exactly three more: no frame is lost after switching on, and the frames spent off are
        // not made up for.
        EXPECT_EQ(c->updates, updates + 3);
        EXPECT_EQ(c->lates, lates + 3);
        EXPECT_EQ(c->steps, steps + 3);
    }
}

TEST(ComponentPhase, AComponentSwitchedDuringTheUpdatesFollowsInTheSameFrame) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    // Added before the Counted component, so its update runs first and can still affect the other
    // one within the same loop.
    auto* switcher = o->addComponent<Switcher>();
    auto* later = o->addComponent<Counted>();
    scene.frame(0.02);
    EXPECT_EQ(later->updates, 1);
    later->setEnabled(false);
    // The target is still null here, so the switcher leaves the component disabled and both its
    // counters stay at 1.
    scene.frame(0.02);
    EXPECT_EQ(later->updates, 1);
    switcher->target = later;
    scene.frame(0.02);  // switched on by the earlier component's update: its own update and late update follow
    EXPECT_EQ(later->updates, 2);
    EXPECT_EQ(later->lates, 2);
    switcher->enable = false;
    // The opposite direction: switched off by the earlier update, the component loses its own
    // update and late update in this very frame.
    scene.frame(0.02);
    EXPECT_EQ(later->updates, 2);
    EXPECT_EQ(later->lates, 2);
}

}  // namespace

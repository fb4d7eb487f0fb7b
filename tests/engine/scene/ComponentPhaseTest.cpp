// The scene skips per-frame calls a component type does not override; an inherited override still counts.
#include <gtest/gtest.h>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

struct Plain : Component {};
struct Ticking : Component {
    int updates = 0, lates = 0;
    void update() override { ++updates; }
    void lateUpdate() override { ++lates; }
};
struct InheritsTicking : Ticking {};
struct Fixed : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};
struct Overloaded : Component {
    void update() override {}
    void update(int) {}
};

static_assert(componentPhasesOf<Plain>() == 0);
static_assert(componentPhasesOf<Ticking>() == (kPhaseUpdate | kPhaseLateUpdate));
static_assert(componentPhasesOf<InheritsTicking>() == (kPhaseUpdate | kPhaseLateUpdate));
static_assert(componentPhasesOf<Fixed>() == kPhaseFixedUpdate);
static_assert(componentPhasesOf<Overloaded>() & kPhaseUpdate);

TEST(ComponentPhase, InheritedAndUnregisteredOverridesStillRun) {
    Scene scene;
    GameObject* o = scene.createObject("o");
    auto* inherited = o->addComponent<InheritsTicking>();
    auto* fixed = o->addComponent<Fixed>();
    o->addComponent<Plain>();
    for (int i = 0; i < 3; ++i) scene.frame(1.0 / 60.0);
    EXPECT_EQ(inherited->updates, 3);
    EXPECT_EQ(inherited->lates, 3);
    EXPECT_GE(fixed->steps, 2);
}

}  // namespace

// One animator phase for 200 fighters: the real fighter controller on the real skin and enemy
// models, a mix of running, idling, attacking and staggering with cross-fades and events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

const char* const kModels[] = {
    "templates/models/skins/skin_00",   "templates/models/skins/skin_03",   "templates/models/skins/skin_07",
    "templates/models/enemies/thug",    "templates/models/enemies/brawler", "templates/models/enemies/rogue",
    "templates/models/enemies/heavy",   "templates/models/enemies/thrower", "templates/models/enemies/ogre"};

// Keeps each fighter busy the way the fighter routines do: runs, attacks, stagger.
void drive(Animator& a, int fighter, int frame) {
    const int phase = (frame + fighter * 7) % 180;
    if (phase == 0) a.setBool("isMove", true);
    if (phase == 60) a.setBool("isMove", false);
    if (phase == 70) {
        a.setTrigger("attack");
        a.setInteger("attackType", (fighter % 10) * 2 + (fighter / 10) % 2);
    }
    if (phase == 130 && fighter % 3 == 0) a.setTrigger("damage");
}

void BM_AnimatorUpdate200(benchmark::State& state) {
    Scene scene;
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        GameObject* proto = TemplateStore::get(kModels[i % (sizeof(kModels) / sizeof(kModels[0]))]);
        if (!proto) {
            state.SkipWithError("model template failed to load");
            return;
        }
        GameObject* o = scene.instantiate(*proto, Vector3(static_cast<float>(i % 20), 0, static_cast<float>(i / 20)),
                                          Quaternion(1, 0, 0, 0));
        Animator* a = o->getComponent<Animator>();
        a->setFloat("attackSpeed", 1.5f);
        animators.push_back(a);
    }
    AnimationSystem& system = scene.system<AnimationSystem>();
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    // Warm up: every fighter past its entry state and the caches filled.
    for (; frame < 240; ++frame) {
        for (size_t i = 0; i < animators.size(); ++i) drive(*animators[i], static_cast<int>(i), frame);
        system.onAnimate(scene, dt);
    }
    double seconds = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < animators.size(); ++i) drive(*animators[i], static_cast<int>(i), frame);
        const auto t0 = std::chrono::steady_clock::now();
        system.onAnimate(scene, dt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frame;
    }
    state.counters["animator_update_200_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimatorUpdate200)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();

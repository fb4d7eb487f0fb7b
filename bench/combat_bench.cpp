// One whole headless frame of the combat sandbox with N enemies fighting the player (the autoplay
// bot steering it): physics, navigation, animators, routines, attack objects and feedback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "combat/CombatSandbox.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/scene/Scene.h"
#include "flow/AutoPlayer.h"

namespace {

constexpr double kFrame = 1.0 / 60;

void BM_FrameSandbox(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    engine::Settings::set("sandboxEnemies", std::to_string(enemies));
    engine::Random::seed(7);
    {
        engine::Scene scene;
        scene.system<game::AutoPlayer>();
        if (!scene.loadSceneNow("sandbox")) {
            state.SkipWithError("the sandbox scene does not load");
            return;
        }
        for (int i = 0; i < 180; ++i) scene.frame(kFrame);  // the wave reaches the player
        double seconds = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            scene.frame(kFrame);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        const auto* sandbox = scene.findComponent<game::CombatSandbox>();
        state.counters["frame_sandbox_" + std::to_string(enemies) + "_us"] =
            seconds * 1e6 / static_cast<double>(state.iterations());
        if (sandbox) state.counters["alive"] = sandbox->aliveEnemies();
    }
    engine::Settings::set("sandboxEnemies", "0");
}
BENCHMARK(BM_FrameSandbox)->Arg(20)->Arg(50)->Arg(200)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();

// One whole headless frame of the combat sandbox with N enemies fighting the player: physics,
// navigation, animators, routines, attack objects and feedback. A scripted finger steers the player
// (drag in a turning direction, release to strike), so the figure is the fight's, not a bot's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "combat/CombatSandbox.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/scene/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Presses, drags for 20 frames in a direction that turns a little each time, and lifts to strike.
class ScriptedFinger {
public:
    explicit ScriptedFinger(engine::InputSystem& input) : finger_(input, 5) {}
    void step() {
        const engine::Vector2 origin(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.45f);
        const int phase = frame_++ % 24;
        if (phase == 0) {
            finger_.press(origin);
            angle_ += 2.4f;
        } else if (phase < 21) {
            finger_.moveTo(origin + engine::Vector2(std::cos(angle_), std::sin(angle_)) * (60.0f + (phase % 2)));
        } else if (phase == 21) {
            finger_.release();
        }
    }

private:
    engine::VirtualFinger finger_;
    int frame_ = 0;
    float angle_ = 0;
};

void BM_FrameSandbox(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    engine::Settings::set("sandboxEnemies", std::to_string(enemies));
    engine::Random::seed(7);
    {
        engine::Scene scene;
        ScriptedFinger finger(scene.system<engine::InputSystem>());
        if (!scene.loadSceneNow("sandbox")) {
            state.SkipWithError("the sandbox scene does not load");
            return;
        }
        for (int i = 0; i < 180; ++i) {  // the wave reaches the player
            finger.step();
            scene.frame(kFrame);
        }
        double seconds = 0;
        for (auto _ : state) {
            finger.step();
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
// Three runs of each size: scripts/bench keeps the median, so one run disturbed by the rest of the
// machine does not decide the figure.
BENCHMARK(BM_FrameSandbox)->Arg(20)->Arg(50)->Arg(200)->Arg(1000)->Iterations(600)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();

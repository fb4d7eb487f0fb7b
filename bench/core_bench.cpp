// Engine core costs: resuming routines and instantiating a template tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"

using namespace engine;

namespace {

// Measures two engine paths with one small component, Ticker, which serves both as the host of
// endless routines and as the payload of every object in a generated template. The routine
// benchmark starts its routines once and then resumes them all in each iteration. The template
// benchmark registers the generated text once, then copies and destroys the tree in each
// iteration. Both keep their own stopwatch, so the counters cover just the call under test.
class Ticker : public Component {
public:
    float rate = 1;
    Ref<GameObject> buddy;
    // These names are the keys that the template text below uses, so renaming one means changing
    // both.
    static void reflect(Reflector<Ticker>& r) { r.field("rate", &Ticker::rate).field("buddy", &Ticker::buddy); }
    Routine loop() {
        for (;;) co_await nextFrame();
    }
};
KNOCKOUT_COMPONENT(Ticker);

void BM_RoutineResume(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    Ticker* t = scene.createObject("host")->addComponent<Ticker>();
    for (int i = 0; i < count; ++i) t->startRoutine("loop", t->loop());
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The frame count is advanced by hand because no whole scene frame runs here; the routines
        // wait for the next frame, so it must move before resumeDue.
        scene.clock().frameCount++;
        scene.routines().resumeDue();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Divided by iterations and routines: 0.5 s over 1000 iterations of 10000 routines gives 50 ns
    // per resume.
    state.counters["routine_resume_ns"] = seconds * 1e9 / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

std::string hundredObjectTree() {
    // 1 root, 9 branches of 10 leaves each, plus the root's own = 100 objects, each with a component.
    std::string s = R"({ "name": "Root", "components": [ { "type": "Ticker", "buddy": "#B0/L0" } ], "children": [)";
    for (int b = 0; b < 9; ++b) {
        // The comma goes before every element but the first, as JSON allows none after the last.
        if (b) s += ",";
        s += R"({ "name": "B)";
        s += std::to_string(b);
        s += R"(", "components": [ { "type": "Ticker", "rate": 2 } ], "children": [)";
        for (int l = 0; l < 10; ++l) {
            if (l) s += ",";
            s += R"({ "name": "L)";
            s += std::to_string(l);
            s += R"(", "position": [1, 2, 3], "components": [ { "type": "Ticker", "buddy": "#" } ] })";
        }
        s += "] }";
    }
    s += "] }";
    return s;
}

void BM_Instantiate100(benchmark::State& state) {
    Scene scene;
    GameObject* proto = TemplateStore::addFromText("bench/tree100", hundredObjectTree());
    if (!proto) {
        state.SkipWithError("template failed");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        GameObject* copy = scene.instantiate(*proto, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(copy);
        scene.destroy(copy);
        // Running a frame after the destroy lets the scene drop the copy, so copies do not pile
        // up; both calls stay outside the stopwatch.
        scene.frame(1.0 / 60.0);
    }
    state.counters["instantiate_100_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Instantiate100);

}  // namespace

BENCHMARK_MAIN();

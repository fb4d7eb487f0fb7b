// Setting up stage 50 as a stage load does: open its archive in the read-only data folder, load the
// template, create it at the origin and initialise it (navigation mesh, then every area creates and
// levels its enemies). Figures: stage_setup_ms for the whole set-up, with its parts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "stage/Stage.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void BM_StageSetup(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    Scene scene;
    Random::seed(3);
    double total = 0, loading = 0, creating = 0, navmesh = 0;
    int enemies = 0, polygons = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::string error;
        auto archive = Archive::open("levels3", error);
        auto proto = archive ? archive->load("Stage50", error) : nullptr;
        if (!proto) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double loaded = msSince(t0);
        GameObject* copy = scene.instantiate(*proto->root, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        const double created = msSince(t0);
        auto* stage = copy->getComponent<game::Stage>();
        const auto tNav = Clock::now();
        if (auto* mesh = copy->getComponent<NavMesh>()) mesh->ensureBuilt();
        const double built = msSince(tNav);
        stage->init(nullptr, 50);
        total += msSince(t0);
        loading += loaded;
        creating += created - loaded;
        navmesh += built;
        enemies = stage->totalEnemyCount;
        polygons = copy->getComponent<NavMesh>()->polygonCount();

        state.PauseTiming();
        scene.destroy(copy);
        scene.frame(1.0 / 60);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stage_setup_ms"] = total / n;
    state.counters["stage_archive_load_ms"] = loading / n;
    state.counters["stage_instantiate_ms"] = creating / n;
    state.counters["stage_navmesh_ms"] = navmesh / n;
    state.counters["enemies"] = enemies;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_StageSetup)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

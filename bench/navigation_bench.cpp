// Navigation costs on a 60 × 200 stage walled in with 20 obstacles: building its mesh, and one crowd
// update of N agents chasing a target that runs round the stage (the chase sets every agent's
// destination each frame, as the game does).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Both benchmarks build the same walled stage and its mesh, then time different work on it. The
// build benchmark rebuilds that one mesh repeatedly. The crowd benchmark places agents on the
// finished mesh, lets them chase for a while, and then times setting destinations and updating the
// crowd separately. It calls the navigation system directly, so the rest of a scene frame stays
// out of the figures.
constexpr float kHalfWidth = 30, kHalfLength = 100;

GameObject* stage(Scene& scene) {
    // Seeding here starts the obstacle layout, and the agent positions drawn after it, from the
    // same sequence in every run.
    Random::seed(11);
    GameObject* root = scene.createObject("Stage");
    auto box = [&](const Vector3& at, const Vector3& size, float yaw) {
        GameObject* o = scene.createObject("Wall", root);
        o->tag = "wall";
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        o->addComponent<BoxCollider>()->size = size;
    };
    // The centre lies half a wall thickness outside the edge, so the inner face is exactly at z =
    // -100. The extra 2 units of width cover the ends of the side walls.
    box({0, 1.5f, -kHalfLength - 0.5f}, {2 * kHalfWidth + 2, 3, 1}, 0);
    box({0, 1.5f, kHalfLength + 0.5f}, {2 * kHalfWidth + 2, 3, 1}, 0);
    box({-kHalfWidth - 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfLength}, 0);
    box({kHalfWidth + 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfLength}, 0);
    for (int i = 0; i < 20; ++i) {
        // Rows run from z = -90 to 81, 9 apart. The largest box, 5 by 3, reaches about 2.9 from
        // its centre at any yaw, so rows cannot touch, and with x within 20 of the middle a gap of
        // over 7 remains at each side wall.
        const float z = -90 + 9.0f * static_cast<float>(i);
        box({Random::range(-20.0f, 20.0f), 1, z}, {Random::range(1.5f, 5.0f), 2, Random::range(1.5f, 3.0f)}, Random::range(0.0f, 90.0f));
    }
    return root;
}

void BM_NavMeshBuild(benchmark::State& state) {
    Scene scene;
    GameObject* root = stage(scene);
    // The first build creates the mesh object outside the timing; the loop then rebuilds it in
    // place.
    NavMesh* mesh = scene.system<NavMeshSystem>().build(*root);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        mesh->build();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["navmesh_build_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["polygons"] = mesh->polygonCount();
}

void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    GameObject* root = stage(scene);
    NavMeshSystem& nav = scene.system<NavMeshSystem>();
    nav.build(*root);
    std::vector<NavMeshAgent*> agents;
    // Positions that miss the mesh are thrown away and drawn again, so the list ends with exactly
    // count agents. The mesh must already be built, or no agent could qualify.
    while (static_cast<int>(agents.size()) < count) {
        GameObject* o = scene.createObject("Enemy");
        o->transform().setPosition({Random::range(-kHalfWidth + 1, kHalfWidth - 1), 0, Random::range(-60.0f, 60.0f)});
        auto* a = o->addComponent<NavMeshAgent>();
        if (!a->isOnNavMesh()) {
            scene.destroy(o);
            continue;
        }
        a->stoppingDistance = 0.7f;
        a->angularSpeed = 0;
        agents.push_back(a);
    }
    scene.frame(1.0 / 60);  // drop the objects that landed in obstacles
    constexpr float dt = 1.0f / 60;
    int frame = 0;
    auto chase = [&] {
        const float t = static_cast<float>(frame++) * dt;
        // The frame counter carries on from the warm-up, so the first timed target is at t = 2 s:
        // x = 20 cos 0.6, about 16.5, and z = 60 sin 0.3, about 17.7.
        const Vector3 target(20 * std::cos(t * 0.3f), 0, 60 * std::sin(t * 0.15f));
        for (NavMeshAgent* a : agents) a->setDestination(target);
    };
    for (int i = 0; i < 120; ++i) {
        chase();
        nav.update(dt);
    }
    double update = 0, destinations = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        chase();
        // This reading ends the destination interval and starts the update interval, so nothing
        // between them is lost or counted twice.
        const auto t1 = std::chrono::steady_clock::now();
        nav.update(dt);
        const auto t2 = std::chrono::steady_clock::now();
        destinations += std::chrono::duration<double>(t1 - t0).count();
        update += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["crowd_update_" + std::to_string(count) + "_us"] = update * 1e6 / n;
    state.counters["crowd_destinations_" + std::to_string(count) + "_us"] = destinations * 1e6 / n;
}

}  // namespace

BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// A fixed 10-second chase after a 2-second start, so every run measures the same frames.
BENCHMARK(BM_CrowdUpdate)->Arg(50)->Arg(100)->Arg(200)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

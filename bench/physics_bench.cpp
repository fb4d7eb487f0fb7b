// Physics step cost: N capsule fighters (frozen rotation, running about) in a 60 × 40 area walled
// in, plus N / 4 trigger volumes (half riding on fighters like attack volumes, half standing like
// area volumes), one fixed step of 0.02 s including the trigger and contact passes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Builds a closed arena of walls, fighters and trigger spheres, then alternates between steering
// the fighters and stepping the physics world. Steering overwrites horizontal velocities before
// every step, so the bodies keep moving and meeting each other. The step index runs on from the
// warm-up into the timed loop, which keeps the turning pattern unbroken. Just the world step is
// inside the stopwatch.
constexpr float kHalfWidth = 30, kHalfDepth = 20, kStep = 0.02f;

void wall(Scene& scene, const Vector3& at, const Vector3& size) {
    GameObject* o = scene.createObject("Wall");
    o->tag = "wall";
    o->transform().setPosition(at);
    o->addComponent<BoxCollider>()->size = size;
}

void BM_PhysicsStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Every call reseeds, so repeated runs of one size start from the same arrangement.
    Random::seed(7);
    Scene scene;
    PhysicsWorld& world = scene.system<PhysicsWorld>();
    wall(scene, {0, 1.5f, -kHalfDepth - 0.5f}, {2 * kHalfWidth, 3, 1});
    wall(scene, {0, 1.5f, kHalfDepth + 0.5f}, {2 * kHalfWidth, 3, 1});
    wall(scene, {-kHalfWidth - 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfDepth});
    wall(scene, {kHalfWidth + 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfDepth});

    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        GameObject* o = scene.createObject("Fighter");
        o->setLayer(i % 2 ? "Enemy" : "Player");
        o->transform().setPosition({Random::range(-kHalfWidth + 1, kHalfWidth - 1), 0, Random::range(-kHalfDepth + 1, kHalfDepth - 1)});
        auto* c = o->addComponent<CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 1.8f;
        // Half the height as the centre puts the capsule's bottom at the object's origin, so a
        // fighter placed at y = 0 stands on that level.
        c->center = {0, 0.9f, 0};
        auto* b = o->addComponent<Rigidbody>();
        b->constraints = FreezeRotation;
        bodies.push_back(b);
    }
    // Integer division: 50 fighters get 12 triggers, 6 of them riding; 100 get 25, of which 13
    // ride. The index stays below count, so it can also pick the fighter, and even indices pick
    // those on the Player layer.
    for (int i = 0; i < count / 4; ++i) {
        const bool riding = i % 2 == 0;
        GameObject* o = riding ? scene.createObject("Swing", bodies[static_cast<size_t>(i)]->gameObject()) : scene.createObject("Area");
        o->setLayer(riding ? "PlayerAttack" : "Event");
        if (riding)
            o->transform().setLocalPosition({0, 1, 0.8f});
        else
            o->transform().setPosition({Random::range(-kHalfWidth, kHalfWidth), 1, Random::range(-kHalfDepth, kHalfDepth)});
        auto* t = o->addComponent<SphereCollider>();
        t->radius = riding ? 0.7f : 2.0f;
        t->isTrigger = true;
    }
    std::vector<Vector3> heading(bodies.size());
    auto steer = [&](int stepIndex) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            // Each fighter turns once in 50 steps, or 1 s, offset by its index: with 200 fighters,
            // 4 turn per step. Headings start at zero, but every fighter has one within the first
            // 50 steps, well before timing begins.
            if ((stepIndex + static_cast<int>(i)) % 50 == 0) {
                const float angle = Random::range(0.0f, 6.2831853f);
                heading[i] = Vector3(std::cos(angle), 0, std::sin(angle)) * 3.0f;
            }
            const Vector3 v = bodies[i]->velocity();
            // The vertical velocity is passed through so that steering does not cancel what the
            // physics step gave it.
            bodies[i]->setVelocity({heading[i].x, v.y, heading[i].z});
        }
    };
    int stepIndex = 0;
    for (; stepIndex < 100; ++stepIndex) {
        steer(stepIndex);
        world.step(kStep);
    }
    double seconds = 0;
    for (auto _ : state) {
        steer(stepIndex++);
        const auto t0 = std::chrono::steady_clock::now();
        world.step(kStep);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["physics_step_" + std::to_string(count) + "_us"] = seconds * 1e6 / static_cast<double>(state.iterations());
    // Read once after the loop, so it describes the final state and is not an average.
    state.counters["overlaps"] = static_cast<double>(world.overlapCount());
}

}  // namespace

BENCHMARK(BM_PhysicsStep)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

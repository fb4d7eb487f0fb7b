// Rendering cost in the window with Mesa's software renderer (scripts/bench runs it under Xvfb):
// 200 figures of 15 primitives each, blob shadows, effects and the full HUD at 540x960, one whole
// frame (game phases, UI geometry, frame building, GL drawing, swap) per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/render/GlRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/window/Window.h"
#include "support/DemoScene.h"
#include "support/GlWindow.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

void populate(Scene& scene, int figures) {
    testing_support::stage(scene);
    const testing_support::FigureLook looks[] = {{testing_support::hex("#e84a5f"), testing_support::hex("#5b2a3a")},
                                                 {testing_support::hex("#ff9f43"), testing_support::hex("#7a3b10")},
                                                 {testing_support::hex("#8e5cf7"), testing_support::hex("#2d1b5e")}};
    for (int i = 0; i < figures; ++i) {
        const float x = static_cast<float>(i % 10) * 0.75f - 3.4f, z = static_cast<float>(i / 10) * 0.8f - 3.5f;
        testing_support::figure(scene, Vector3(x, 0, z), 180.0f + static_cast<float>(i % 7) * 12.0f, looks[i % 3], 0.55f);
    }
    testing_support::goldBox(scene);
    testing_support::hud(scene);
}

void BM_RenderFrame200(benchmark::State& state) {
    testing_support::VirtualDisplay display;
    Window window;
    std::unique_ptr<GlRenderer> gl;
    std::string error;
    if (!testing_support::openGlWindow(display, window, gl, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Scene scene;
        populate(scene, 200);
        RenderWorld& world = scene.system<RenderWorld>();
        world.attach(gl.get());
        for (int i = 0; i < 10; ++i) scene.frame(1.0 / 60);  // glyphs, sprites and buffers settle
        state.counters["render_frame_200_ms"] = testing_support::medianFrameMs(state, scene, *gl, window);
        state.counters["render_draw_calls_200"] = world.lastStats().drawCalls;
        state.counters["render_instances_200"] = world.lastStats().instances;
        state.counters["render_triangles_200"] = world.lastStats().triangles;
        world.attach(nullptr);
    }
    gl.reset();
}
BENCHMARK(BM_RenderFrame200)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The CPU side alone (no window): building the world part of the frame for the same scene.
void BM_BuildFrame200(benchmark::State& state) {
    Screen::reset();
    Scene scene;
    populate(scene, 200);
    RenderFrame frame;
    RenderWorld& world = scene.system<RenderWorld>();
    for (auto _ : state) {
        frame.clear();
        world.buildWorld(frame);
        benchmark::DoNotOptimize(frame.batches[0].instances.data());
    }
    double seconds = 0;
    const int n = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        frame.clear();
        world.buildWorld(frame);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["render_build_frame_200_us"] = seconds * 1e6 / n;
}
BENCHMARK(BM_BuildFrame200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Rendering a generated stage in the window with Mesa's software renderer (scripts/bench runs it
// under Xvfb): stage 95 of the "levels5" band as a stage load creates it (its ground slabs, capped
// walls, the field beyond, side props and sky), set up with its enemies, seen by the game's camera rig
// from the start node. Figures: render_stage_ms (median whole frame) and render_stage_draw_calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/storage/Archive.h"
#include "engine/window/Window.h"
#include "feedback/GxCam.h"
#include "stage/Stage.h"
#include "support/GlWindow.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

void BM_RenderStage95(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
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
        Random::seed(3);
        auto archive = Archive::open("levels5", error);
        auto proto = archive ? archive->load("Stage95", error) : nullptr;
        if (!proto) {
            state.SkipWithError(error.c_str());
            return;
        }
        GameObject* sun = scene.createObject("Sun");
        sun->transform().setLocalEulerAngles(Vector3(50, -30, 0));
        sun->addComponent<Light>();
        GameObject* focus = scene.createObject("Focus");
        GameObject* rig = scene.instantiate(*TemplateStore::get("templates/feedback/camera_rig"), nullptr, false);
        auto* cam = rig->getComponent<game::GxCam>();
        cam->target = focus;
        GameObject* stageObj = scene.instantiate(*proto->root, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        auto* stage = stageObj->getComponent<game::Stage>();
        stage->init(nullptr, 95);
        // The first fight, where most of the stage is in view.
        Vector3 at = stage->startPos ? stage->startPos->transform().position() : Vector3(0.0f);
        at.z += 12;
        focus->transform().setPosition(at);
        cam->setPosition(at);
        RenderWorld& world = scene.system<RenderWorld>();
        world.attach(gl.get());
        for (int i = 0; i < 10; ++i) scene.frame(1.0 / 60);
        state.counters["render_stage_ms"] = testing_support::medianFrameMs(state, scene, *gl, window);
        state.counters["render_stage_draw_calls"] = world.lastStats().drawCalls;
        state.counters["render_stage_instances"] = world.lastStats().instances;
        world.attach(nullptr);
    }
    gl.reset();
}
BENCHMARK(BM_RenderStage95)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

#pragma once
// The window and GL renderer of the rendering benchmarks, opened as the game opens them (no
// multisampling on a software renderer), with the screen sized to the drawable.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/window/Window.h"
#include "support/VirtualDisplay.h"

namespace testing_support {

inline bool openGlWindow(VirtualDisplay& display, engine::Window& window, std::unique_ptr<engine::GlRenderer>& gl,
                         std::string& error) {
    if (!display.available() || !window.open(engine::Window::Options{}, error)) {
        error = "no window: " + error;
        return false;
    }
    gl = engine::GlRenderer::create();
    if (!gl) {
        error = "no GL 3.3 renderer";
        return false;
    }
    int w, h;
    window.drawableSize(w, h);
    engine::Screen::setSize(w, h);
    return true;
}

// Runs one whole frame (update, draw, finish, swap) per benchmark iteration; the median in ms.
template <typename State>
double medianFrameMs(State& state, engine::Scene& scene, engine::GlRenderer& gl, engine::Window& window) {
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.frame(1.0 / 60);
        gl.finish();
        window.swap();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (ms.empty()) return 0;
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace testing_support

#pragma once
// The window and GL renderer of the rendering benchmarks, opened as the game opens them (no
// multisampling on a software renderer), with the screen sized to the drawable.
#include <memory>
#include <string>

#include "engine/render/GlRenderer.h"
#include "engine/render/Screen.h"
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

}  // namespace testing_support

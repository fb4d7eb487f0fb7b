#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/window/LibraryPins.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

bool Window::open(const Options& o, std::string& error) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    impl_->sdlStarted = true;
    const int asked = std::clamp(o.msaaSamples, 0, 16);
    std::vector<int> tries;
    for (int n = asked; n > 1; n /= 2) tries.push_back(n);
    tries.push_back(0);
    const int x = o.placed ? o.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = o.placed ? o.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    for (int samples : tries) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        impl_->window = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
        if (!impl_->window) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        impl_->context = SDL_GL_CreateContext(impl_->window);
        if (impl_->context) {
            if (samples != asked) logWarn("window: {} samples refused; using {}", asked, samples);
            break;
        }
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    if (!impl_->context) {
        close();
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    pinLoadedLibrariesForLeakReports();
    int depth = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    logInfo("window: {}x{}, depth buffer {} bits, {} samples", o.width, o.height, depth, samples);
    if (o.vsync && SDL_GL_SetSwapInterval(1) != 0) logInfo("window: no vsync ({})", SDL_GetError());
    return true;
}

void Window::close() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    impl_->context = nullptr;
    impl_->window = nullptr;
    if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    impl_->sdlStarted = false;
}

bool Window::softwareRenderer() const {
    if (!impl_->context) return false;
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("Software Rasterizer") != std::string::npos;
}

int Window::samples() const {
    int n = 0;
    if (impl_->context) SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &n);
    return n;
}

void Window::windowPosition(int& x, int& y) const { SDL_GetWindowPosition(impl_->window, &x, &y); }
bool Window::fullscreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}
void Window::setFullscreen(bool on) {
    if (!impl_->window) return;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        logWarn("window: full screen refused ({})", SDL_GetError());
}

bool Window::isOpen() const { return impl_->window != nullptr; }
void Window::releaseContext() {
    if (impl_->context) SDL_GL_MakeCurrent(impl_->window, nullptr);
}
void Window::makeCurrent() {
    if (impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}
void Window::swap() { SDL_GL_SwapWindow(impl_->window); }
void Window::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(impl_->window, &w, &h); }
void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(impl_->window, &w, &h); }
uint32_t Window::id() const { return SDL_GetWindowID(impl_->window); }

}  // namespace engine

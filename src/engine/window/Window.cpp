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

namespace {

// On X11 SDL asks GLX for the context, and before the window it makes a throwaway GLX context only to
// read the extension list: with a software renderer that is a whole context compiled for nothing.
// EGL needs no such probe, so it goes first; GLX stays the way when EGL gives no context. A value of
// SDL_VIDEO_X11_FORCE_EGL in the environment wins over the first choice.
void preferEgl() { SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT); }
void fallBackToGlx() { SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_OVERRIDE); }
bool usingEglOnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "x11" && SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

}  // namespace

bool Window::open(const Options& o, std::string& error) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    preferEgl();
    if (!startVideo(error)) return false;
    if (openWithContext(o, error)) return true;
    if (!usingEglOnX11()) {
        close();
        return false;
    }
    logWarn("window: no context through EGL ({}); trying GLX", error);
    // SDL lets the GL library go with the last GL window and loads it anew, through GLX now, for the
    // next one. Video keeps running: a server that resets when its last client leaves stays up.
    fallBackToGlx();
    if (openWithContext(o, error)) return true;
    close();
    return false;
}

bool Window::startVideo(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    impl_->sdlStarted = true;
    return true;
}

bool Window::openWithContext(const Options& o, std::string& error) {
    const int asked = std::clamp(o.msaaSamples, 0, 16);
    // GLX hands out its deepest depth buffer for any size asked, EGL the shallowest that is enough:
    // asking 32 bits first gives both the same depth, and so the same picture, where the driver has it.
    struct Try {
        int samples, depth;
    };
    std::vector<Try> tries;
    for (int n = asked; n > 1; n /= 2) tries.insert(tries.end(), {{n, 32}, {n, 24}});
    tries.insert(tries.end(), {{0, 32}, {0, 24}});
    const int x = o.placed ? o.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = o.placed ? o.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    for (const auto [samples, depthBits] : tries) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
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
    if (!impl_->context) return false;
    error.clear();  // what the refused tries said no longer holds
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    pinLoadedLibrariesForLeakReports();
    int depth = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    logInfo("window: {}x{}, depth buffer {} bits, {} samples", o.width, o.height, depth, samples);
    if (usingEglOnX11()) logInfo("window: OpenGL through EGL");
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

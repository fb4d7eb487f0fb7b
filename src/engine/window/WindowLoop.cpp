#include "engine/window/WindowLoop.h"

#include <SDL.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TouchRecorder.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Prefs.h"
#include "engine/widgets/UiSystem.h"
#include "engine/window/Screenshot.h"
#include "engine/window/SdlEvents.h"
#include "engine/window/Window.h"

namespace engine {
namespace {

constexpr const char* kPrefWidth = "window-width";
constexpr const char* kPrefHeight = "window-height";
constexpr const char* kPrefX = "window-x";
constexpr const char* kPrefY = "window-y";
constexpr const char* kPrefFullscreen = "window-fullscreen";

const bool registered = [] {
    Runner::setWindowLoop([](Scene& scene, const RunOptions& options, const Runner::SceneLoad& load) {
        return runWindowed(scene, options, load);
    });
    return true;
}();

// The window with its GL context and the renderer made on it.
struct OpenedWindow {
    std::unique_ptr<Window> window = std::make_unique<Window>();
    std::unique_ptr<GlRenderer> gl;
    std::string error;  // empty when both are ready
};

OpenedWindow openWindowAndRenderer(const Window::Options& wo, int samples) {
    OpenedWindow o;
    if (!o.window->open(wo, o.error)) return o;
    o.gl = GlRenderer::create(samples);
    if (o.gl) {
        int w, h;
        o.window->drawableSize(w, h);
        o.gl->prepareTarget(w, h);
    }
    if (!o.gl) o.error = "the OpenGL renderer could not start (see the log)";
    return o;
}

// X11, Wayland and the offscreen driver accept a window made on another thread and driven from this
// one; other platforms want windows made on the thread that pumps their events.
#if defined(__linux__)
constexpr bool kWindowOnHelperThread = true;
#else
constexpr bool kWindowOnHelperThread = false;
#endif

// Most of a window's start is the driver's: loading it, making the context (software GL compiles
// code for it), compiling the shaders. The first scene loads meanwhile.
OpenedWindow openWhileLoading(const Window::Options& wo, int samples, const Runner::SceneLoad& load, int& loadCode) {
    if (!load) return openWindowAndRenderer(wo, samples);
    if (!kWindowOnHelperThread) {
        loadCode = load();
        return loadCode != 0 ? OpenedWindow{} : openWindowAndRenderer(wo, samples);
    }
    auto opening = std::async(std::launch::async, [wo, samples] {
        OpenedWindow o = openWindowAndRenderer(wo, samples);
        o.window->releaseContext();
        return o;
    });
    auto takeOver = [&opening] {
        OpenedWindow o = opening.get();
        o.window->makeCurrent();
        return o;
    };
    try {
        loadCode = load();
    } catch (...) {
        takeOver();  // the renderer's GL objects go while the context is current here
        throw;
    }
    // The atlases the first frame fills are made while the window is still opening.
    if (loadCode == 0) {
        GlyphAtlas::shared();
        SpriteAtlas::shared();
    }
    return takeOver();
}

class FrameLoop {
public:
    FrameLoop(Scene& scene, Window& window, GlRenderer& gl, const RunOptions& o)
        : scene_(scene), window_(window), gl_(gl), options_(o), events_(window) {}

    SdlEvents& events() { return events_; }

    int run() {
        const bool screenshot = !options_.screenshot.empty();
        // A recorded session runs the headless fixed step, so that its replay is the same run.
        const bool recording = !Settings::get("record").empty();
        const bool fixedStep = screenshot || recording;
        const double step = screenshot ? 1.0 / 60.0 : options_.step;
        const int64_t frames = screenshot ? std::max<int64_t>(1, options_.frames) : options_.frames;
        InputSystem& input = scene_.system<InputSystem>();
        uint64_t last = SDL_GetPerformanceCounter();
        const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
        for (int64_t done = 0; frames < 0 || done < frames;) {
            const SdlEvents::Result r = events_.pump(input);
            if (r.quit || Device::quitRequested()) break;
            handleWindowEvents(r);
            if (minimized_ || (recording && paused_)) {
                SDL_Delay(50);
                last = SDL_GetPerformanceCounter();
                continue;
            }
            const uint64_t now = SDL_GetPerformanceCounter();
            const double realDt = fixedStep ? step : static_cast<double>(now - last) / ticks;
            last = now;
            scene_.frame(realDt);
            ++done;
            if (screenshot && done == frames) return writeScreenshot();
            window_.swap();
            if (done == 1) logInfo("first frame shown {:.1f} ms after start", Runner::secondsSinceStart() * 1000.0);
            capFrameRate(now, ticks);
        }
        return 0;
    }

private:
    void handleWindowEvents(const SdlEvents::Result& r) {
        if (r.toggleFullscreen) window_.setFullscreen(!window_.fullscreen());
        if (r.resized) {
            int w, h;
            window_.drawableSize(w, h);
            Screen::setSize(w, h);
        }
        if ((r.focusLost || r.minimized || r.background) && !paused_) setPaused(true);
        if (r.minimized || r.background) minimized_ = true;
        if (r.restored || r.focusGained || r.shown || r.foreground) minimized_ = false;
        if ((r.focusGained || r.restored || r.foreground) && paused_ && !minimized_) setPaused(false);
    }

    // An interruption stops game time and sound, as the platform's pause does on a phone.
    void setPaused(bool paused) {
        paused_ = paused;
        scene_.clock().setInterrupted(paused);
        scene_.system<AudioSystem>().setPaused(paused);
        scene_.applicationPause(paused);
    }

    void capFrameRate(uint64_t frameStart, double ticks) {
        const int fps = scene_.clock().targetFrameRate;
        if (fps <= 0) return;
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / ticks;
        const double budget = 1.0 / fps;
        if (spent < budget - 0.001) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }

    int writeScreenshot() {
        int w, h;
        window_.drawableSize(w, h);
        std::vector<uint8_t> rgba;
        if (!gl_.readPixels(w, h, rgba) || !writePng(options_.screenshot, w, h, rgba)) {
            std::cerr << "error: could not write the screenshot " << options_.screenshot << "\n";
            return kExitScreenshotFailed;
        }
        logInfo("screenshot {} ({}x{}, frame {})", options_.screenshot, w, h, scene_.clock().frameCount);
        return 0;
    }

    Scene& scene_;
    Window& window_;
    GlRenderer& gl_;
    const RunOptions& options_;
    SdlEvents events_;
    bool paused_ = false;
    bool minimized_ = false;
};

}  // namespace

// The window's size, position and full-screen state from the last session (settings of the
// preference store), unless the command line gave a size or the run is a screenshot.
static void restoreWindowPlace(Window::Options& wo, const RunOptions& options) {
    if (!Settings::getBool("window-remember") || !options.screenshot.empty() || !Prefs::hasKey(kPrefWidth)) return;
    if (!Settings::getBool("window-size-given")) {
        wo.width = std::clamp(Prefs::getInt(kPrefWidth, wo.width), 200, 8192);
        wo.height = std::clamp(Prefs::getInt(kPrefHeight, wo.height), 200, 8192);
    }
    if (Prefs::hasKey(kPrefX)) {
        wo.placed = true;
        wo.x = Prefs::getInt(kPrefX);
        wo.y = Prefs::getInt(kPrefY);
    }
    wo.fullscreen = Prefs::getBool(kPrefFullscreen);
}

static void rememberWindowPlace(const Window& window, const RunOptions& options) {
    if (!Settings::getBool("window-remember") || !options.screenshot.empty() || !window.isOpen()) return;
    const bool full = window.fullscreen();
    Prefs::setBool(kPrefFullscreen, full);
    // Full screen keeps the window's own size and place for the way back.
    if (full) return;
    int w = 0, h = 0, x = 0, y = 0;
    window.windowSize(w, h);
    window.windowPosition(x, y);
    Prefs::setInt(kPrefWidth, w);
    Prefs::setInt(kPrefHeight, h);
    Prefs::setInt(kPrefX, x);
    Prefs::setInt(kPrefY, y);
}

int runWindowed(Scene& scene, const RunOptions& options) { return runWindowed(scene, options, {}); }

int runWindowed(Scene& scene, const RunOptions& options, const Runner::SceneLoad& loadFirstScene) {
    GlyphAtlas::prefetchFonts();
    Window::Options wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.vsync = options.screenshot.empty();
    // The renderer draws multisampled frames into a buffer of its own and resolves them into the
    // window, so screenshots read the picture the window shows; the window needs no samples itself.
    wo.msaaSamples = 0;
    const int samples = Settings::getInt("msaa", 4);
    restoreWindowPlace(wo, options);
    int loadCode = 0;
    OpenedWindow opened = openWhileLoading(wo, samples, loadFirstScene, loadCode);
    if (loadCode != 0) return loadCode;
    if (!opened.error.empty()) {
        std::cerr << "error: " << opened.error << "\n";
        return kExitNoWindow;
    }
    Window& window = *opened.window;
    std::unique_ptr<GlRenderer>& gl = opened.gl;
    int w, h;
    window.drawableSize(w, h);
    Screen::setSize(w, h);

    scene.system<InputSystem>();
    scene.system<UiSystem>();
    RenderWorld& world = scene.system<RenderWorld>();
    world.attach(gl.get());
    AudioSystem& audio = scene.system<AudioSystem>();
    std::string error;
    if (auto mixer = createMixerBackend(error))
        audio.useBackend(std::move(mixer));
    else
        logWarn("audio: {}; the game runs silent", error);
    Device::setOpenURLHandler([](const std::string& url) { SDL_OpenURL(url.c_str()); });

    FrameLoop loop(scene, window, *gl, options);
    // Vibrations rumble the gamepad in use; without one they are only logged.
    Device::setVibrateHandler([&loop](int ms) {
        if (!loop.events().gamepads().rumble(ms, 0.7f)) logDebug("vibrate {} ms", ms);
    });
    const int code = loop.run();
    Device::setVibrateHandler(nullptr);
    rememberWindowPlace(window, options);
    if (TouchRecorder* recorder = scene.findSystem<TouchRecorder>()) recorder->save();

    // The GL objects and the audio device go before the window and SDL.
    world.attach(nullptr);
    gl.reset();
    audio.useBackend(std::make_unique<RecordingAudioBackend>());
    Device::setOpenURLHandler(nullptr);
    return code;
}

}  // namespace engine

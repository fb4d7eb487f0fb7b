#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context (Mesa's software renderer under
// Xvfb works too). Portrait and resizable; vsync when the driver offers it.
#include <memory>
#include <string>

namespace engine {

class Window {
public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Knockout Run";
        bool vsync = true;
        // Samples per pixel; when the driver refuses them, fewer, down to none.
        int msaaSamples = 4;
        // Window position (SDL's centred position when not given) and full screen.
        bool placed = false;
        int x = 0, y = 0;
        bool fullscreen = false;
    };

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False (with `error`) when no window or context could be made (no display, no GL 3.3).
    bool open(const Options& options, std::string& error);
    void close();
    bool isOpen() const;
    // The context is current on the thread that opened the window; another thread takes it over by
    // releasing it there and making it current here (one thread at a time).
    void releaseContext();
    void makeCurrent();
    void swap();
    // Size of the drawable area in pixels, and of the window in screen coordinates.
    void drawableSize(int& w, int& h) const;
    void windowSize(int& w, int& h) const;
    uint32_t id() const;
    void windowPosition(int& x, int& y) const;
    bool fullscreen() const;
    // Full screen at the desktop's resolution, or back to the window.
    void setFullscreen(bool on);
    // Samples per pixel the context has (0: none).
    int samples() const;
    // The GL renderer runs on the CPU (llvmpipe, softpipe).
    bool softwareRenderer() const;

private:
    bool startVideo(std::string& error);
    bool openWithContext(const Options& options, std::string& error);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

#pragma once
// Turns SDL's events into the engine's input model: fingers and the left mouse button become
// touches (origin bottom left, drawable pixels), keys become engine keys, gamepads go to SdlGamepads,
// and window events report focus, minimising, resizing, quitting and the full-screen keys.
#include "engine/input/InputSystem.h"
#include "engine/window/SdlGamepads.h"
#include "engine/window/Window.h"

namespace engine {

enum class WindowEvent { FocusLost, FocusGained, Minimized, Restored, Background, Foreground };

// Queues a window event as if the system had sent it (tests of the window loop); needs SDL's video
// to be running (a window open).
void postWindowEvent(WindowEvent event);

class SdlEvents {
public:
    struct Result {
        bool quit = false;
        bool focusLost = false;
        bool focusGained = false;
        bool minimized = false;
        bool restored = false;
        // The system sent the application to the background or brought it back (phones).
        bool background = false;
        bool foreground = false;
        // Shown or redrawn: the window is on screen (not minimised), focus aside.
        bool shown = false;
        bool resized = false;
        // F11 or Alt+Enter.
        bool toggleFullscreen = false;
    };

    explicit SdlEvents(Window& window) : window_(window) {}
    SdlGamepads& gamepads() { return gamepads_; }
    // Handles every pending event; touches and keys go to `input`.
    Result pump(InputSystem& input);

private:
    Vector2 toScreen(float x, float y) const;
    int fingerSlot(long long sdlFinger);

    Window& window_;
    SdlGamepads gamepads_;
    bool mouseDown_ = false;
    std::vector<long long> fingers_;
};

}  // namespace engine

#pragma once
// Gamepads through SDL's game controller API, plugged in and out at any time. The pad used last
// drives the input model: its left stick and south button go to InputSystem::setGamepad (which turns
// them into a finger as the floating joystick would see it), the east button is the back key and
// Start the pause key. Vibrations become rumble on that pad while one is in use.
#include <cstdint>
#include <vector>

#include "engine/input/InputSystem.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class SdlGamepads {
public:
    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // False when SDL's game controller subsystem could not start (then no pad is ever seen).
    bool available() const { return started_; }
    // Takes the controller events of one SDL event; true when it was one.
    bool handle(const SDL_Event& e, InputSystem& input);
    // Reports the active pad's stick and south button (once per frame, after the events).
    void report(InputSystem& input);
    // Rumbles the pad in use, if any; false when there is none (or it cannot rumble).
    bool rumble(int milliseconds, float strength);
    int connected() const { return static_cast<int>(pads_.size()); }
    bool inUse() const { return active_ != nullptr; }

private:
    void open(int deviceIndex);
    void close(int32_t instanceId);
    _SDL_GameController* find(int32_t instanceId) const;

    bool started_ = false;
    std::vector<_SDL_GameController*> pads_;
    _SDL_GameController* active_ = nullptr;
    bool south_ = false;
    bool southPressed_ = false;
};

}  // namespace engine

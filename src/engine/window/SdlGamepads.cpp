/*
 * Keeps the list of open SDL controllers and turns their events into engine input. Events pass one
 * at a time through handle(), which opens and closes pads and picks the active one; report() then
 * samples that pad's stick, so it belongs after the frame's events. Button state gathered in
 * between is shared through the two south flags.
 */
#include "engine/window/SdlGamepads.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

SdlGamepads::SdlGamepads() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) {
        logWarn("gamepads: {}", SDL_GetError());
        return;
    }
    // Pads already plugged in also arrive as "added" events; SDL sends those on start.
}

SdlGamepads::~SdlGamepads() {
    // Handles are closed while the subsystem that owns them still runs.
    for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* SdlGamepads::find(int32_t instanceId) const {
    for (SDL_GameController* pad : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instanceId) return pad;
    return nullptr;
}

void SdlGamepads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // Device indices shift as pads come and go, so the duplicate check uses the instance id.
    // Opening a pad twice would raise SDL's reference count, which the single close would not
    // undo.
    if (find(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        logWarn("gamepad {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    pads_.push_back(pad);
    logInfo("gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

void SdlGamepads::close(int32_t instanceId) {
    SDL_GameController* pad = find(instanceId);
    if (!pad) return;
    // Cleared before the handle is closed, so report() and rumble() do not touch a freed pad.
    if (pad == active_) active_ = nullptr;
    pads_.erase(std::remove(pads_.begin(), pads_.end(), pad), pads_.end());
    SDL_GameControllerClose(pad);
    logInfo("gamepad disconnected");
}

bool SdlGamepads::handle(const SDL_Event& e, InputSystem& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Runs before close(), which clears active_. The null test stops an unknown id from
            // matching when no pad is active.
            if (find(e.cdevice.which) == active_ && active_) {
                input.setGamepad(Vector2(0.0f), false);
                south_ = false;
            }
            close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            SDL_GameController* pad = find(e.cbutton.which);
            if (!pad) return true;
            active_ = pad;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    south_ = down;
                    southPressed_ = southPressed_ || down;
                    break;
                case SDL_CONTROLLER_BUTTON_B: down ? input.pressKey(Key::Escape) : input.releaseKey(Key::Escape); break;
                case SDL_CONTROLLER_BUTTON_START: down ? input.pressKey(Key::Pause) : input.releaseKey(Key::Pause); break;
                default: break;
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            // Picks the pad only; report() reads the position. The threshold, about 0.24 of full
            // travel, keeps slight stick drift from taking over.
            if (SDL_GameController* pad = find(e.caxis.which); pad && std::abs(e.caxis.value) > 8000) active_ = pad;
            return true;
        default: return false;
    }
}

void SdlGamepads::report(InputSystem& input) {
    if (!active_) return;
    auto axis = [this](SDL_GameControllerAxis a) {
        // SDL's range reaches -32768, which would give just under -1 without the clamp.
        return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(active_, a)) / 32767.0f, -1.0f, 1.0f);
    };
    // SDL's y axis points down; the screen's points up.
    // A press and release inside one frame still holds the button for that frame.
    input.setGamepad(Vector2(axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)), south_ || southPressed_);
    southPressed_ = false;
}

bool SdlGamepads::rumble(int milliseconds, float strength) {
    if (!active_) return false;
    // Clamped before the cast so the level fits 16 bits: 0.7 gives 45874, sent to both motors.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
    return SDL_GameControllerRumble(active_, level, level, static_cast<Uint32>(std::max(0, milliseconds))) == 0;
}

}  // namespace engine

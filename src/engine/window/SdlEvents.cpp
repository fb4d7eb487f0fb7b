/*
 * Translates between SDL's event queue and the engine's input. pump drains the queue, sends mouse,
 * finger and key events to the InputSystem, leaves the rest to the gamepads and returns window
 * changes as flags for the caller to act on. Mouse and fingers both become touches in drawable
 * pixels with y up. postWindowEvent works the other way, pushing events that a later pump reads
 * like real ones.
 */
#include "engine/window/SdlEvents.h"

#include <SDL.h>

#include <algorithm>

#include "engine/render/Screen.h"

namespace engine {
namespace {

// On false, out is left unset, so callers must test the result before using the key.
bool keyOf(SDL_Keycode code, Key& out) {
    switch (code) {
        case SDLK_ESCAPE:
        // The Android back button arrives as this code and acts as Escape.
        case SDLK_AC_BACK: out = Key::Escape; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_RETURN: out = Key::Return; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_w: out = Key::W; return true;
        case SDLK_a: out = Key::A; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_d: out = Key::D; return true;
        default: return false;
    }
}

}  // namespace

void postWindowEvent(WindowEvent event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // These two are event types of their own in SDL, while the others are subtypes of a window
    // event.
    if (event == WindowEvent::Background || event == WindowEvent::Foreground) {
        e.type = event == WindowEvent::Background ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
        SDL_PushEvent(&e);
        return;
    }
    switch (event) {
        case WindowEvent::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WindowEvent::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case WindowEvent::Minimized: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WindowEvent::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
        default: break;
    }
    SDL_PushEvent(&e);
}

// Mouse coordinates are window coordinates, top left; touches use drawable pixels, bottom left.
Vector2 SdlEvents::toScreen(float x, float y) const {
    int ww = 1, wh = 1;
    window_.windowSize(ww, wh);
    // The two sizes differ on high-density displays. With an 800 x 600 window and 1600 x 1200
    // pixels, (100, 50) becomes (200, 1100). The max guards against dividing by zero.
    const float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
    const float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
    return Vector2(x * sx, static_cast<float>(Screen::height()) - y * sy);
}

// SDL finger ids are large and arbitrary; fingers get small ids from 1 (0 is the mouse).
int SdlEvents::fingerSlot(long long sdlFinger) {
    auto it = std::find(fingers_.begin(), fingers_.end(), sdlFinger);
    // Slot index plus one is the id. Slots are freed with -1 and not erased, since erasing would
    // shift the ids of fingers still down. If fingers 1 and 2 are down and 1 lifts, the next new
    // finger gets 1 again.
    if (it != fingers_.end()) return static_cast<int>(it - fingers_.begin()) + 1;
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = sdlFinger;
            return static_cast<int>(i) + 1;
        }
    fingers_.push_back(sdlFinger);
    return static_cast<int>(fingers_.size());
}

SdlEvents::Result SdlEvents::pump(InputSystem& input) {
    Result r;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: r.quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND: r.background = true; break;
            case SDL_APP_DIDENTERFOREGROUND: r.foreground = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: r.focusLost = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: r.focusGained = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED: r.minimized = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: r.restored = true; break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED: r.shown = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: r.resized = true; break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can also report a touch as a mouse event; skipping those keeps one finger
                // from counting twice.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    input.touchDown(0, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement without the button held is ignored, so hovering produces no touch.
                if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                    input.touchMove(0, toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (mouseDown_ && e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = false;
                    input.touchUp(0, toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const int id = fingerSlot(static_cast<long long>(e.tfinger.fingerId));
                // Finger positions are fractions of the window from the top left, so y 0.25 on a
                // height of 1000 becomes 750.
                const Vector2 p(e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height());
                if (e.type == SDL_FINGERDOWN) input.touchDown(id, p);
                if (e.type == SDL_FINGERMOTION) input.touchMove(id, p);
                if (e.type == SDL_FINGERUP) {
                    input.touchUp(id, p);
                    // The slot is freed after touchUp, while the id still belongs to this finger.
                    fingers_[static_cast<size_t>(id - 1)] = -1;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool altEnter = e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
                if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_F11 || altEnter)) {
                    r.toggleFullscreen = true;
                    break;
                }
                // The release and the repeats of Alt+Enter are swallowed too, so the game doesn't
                // see a Return from the shortcut.
                if (altEnter) break;
                Key k;
                // Holding a key makes the system send repeats; dropping them leaves one press per
                // hold.
                if (e.key.repeat || !keyOf(e.key.keysym.sym, k)) break;
                if (e.type == SDL_KEYDOWN)
                    input.pressKey(k);
                else
                    input.releaseKey(k);
                break;
            }
            default: gamepads_.handle(e, input); break;
        }
    }
    // Reported once per pump, after the queue is empty, so the gamepads have seen all of its
    // events.
    gamepads_.report(input);
    // The matching releases may go to another window, so held input is cancelled here. Doing it
    // after the loop also covers presses from the same batch, and with mouseDown_ cleared a late
    // button release is ignored.
    if (r.focusLost || r.minimized || r.background) {
        mouseDown_ = false;
        input.cancelAll();
    }
    return r;
}

}  // namespace engine

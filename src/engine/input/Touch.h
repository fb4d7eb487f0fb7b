#pragma once
// One finger on the screen as the game reads it. Positions are screen pixels with the origin at the
// bottom left, the same coordinates the screen-space canvas uses.
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    // Movement since the previous frame.
    Vector2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

const char* touchPhaseName(TouchPhase phase);

// A raw change reported by a touch source; InputSystem folds these into per-frame phases.
struct TouchEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    int fingerId = 0;
    Vector2 position{0.0f};
};

// Keys the game and the desktop controls read. Sources map their own key codes onto these.
// Pause is a gamepad's Start button.
enum class Key { Escape, Space, Return, Up, Down, Left, Right, W, A, S, D, Pause, Count };

}  // namespace engine

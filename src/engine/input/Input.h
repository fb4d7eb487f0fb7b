#pragma once
// Static access to the input of the running scene world, the way game components read it:
//
//   if (Input::touchCount() > 0) { const Touch& t = Input::getTouch(0); ... t.phase, t.position ... }
//   if (Input::getKey(Key::Escape)) ...   // the back key, held
//
// With no scene there are no touches and no keys.
#include "engine/input/InputSystem.h"

namespace engine {

class Input {
public:
    static int touchCount();
    // The touch at an index of this frame; an empty Ended touch when the index is out of range.
    static const Touch& getTouch(int index);
    static bool getKey(Key k);
    static bool getKeyDown(Key k);
    static bool getKeyUp(Key k);
    static bool backKey() { return getKey(Key::Escape); }
    // The input system of the current scene (created on first use); null without a scene.
    static InputSystem* system();
};

}  // namespace engine

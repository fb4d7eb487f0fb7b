/*
 * Answers each query from the current scene's InputSystem, looked up again on every call, so a
 * scene change needs no handling here.
 */
#include "engine/input/Input.h"

namespace engine {

InputSystem* Input::system() {
    Scene* s = Scene::current();
    return s ? &s->system<InputSystem>() : nullptr;
}

int Input::touchCount() {
    InputSystem* in = system();
    return in ? in->touchCount() : 0;
}

const Touch& Input::getTouch(int index) {
    // Static, so the returned reference outlives the call; its finger id is -1.
    static const Touch none{-1, Vector2(0.0f), Vector2(0.0f), TouchPhase::Ended};
    InputSystem* in = system();
    if (!in || index < 0 || index >= in->touchCount()) return none;
    return in->touch(index);
}

bool Input::getKey(Key k) {
    InputSystem* in = system();
    return in && in->key(k);
}

bool Input::getKeyDown(Key k) {
    InputSystem* in = system();
    return in && in->keyDown(k);
}

bool Input::getKeyUp(Key k) {
    InputSystem* in = system();
    return in && in->keyUp(k);
}

}  // namespace engine

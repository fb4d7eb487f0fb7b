#pragma once
// The input state of the running scene world: touches and keys for this frame.
//
// Sources (the window's event pump, a touch script, tests, the autoplay bot) report raw changes at any
// time; at the start of each frame (the scene's input phase) they are folded into touches with a
// phase each. A finger changes phase at most once per frame, so a press and release that arrive in
// the same frame are seen as Began in this frame and Ended in the next: no tap is ever lost.
// An Ended or Canceled touch is reported for one frame and then removed. Touches are listed in the
// order their fingers went down; touch 0 is the oldest finger still on the screen.
//
// The setting "script" (the --script option) names a touch script replayed from the start of the run.
//
// Desktop play: while the arrow keys or WASD are held, a keyboard finger drags from the screen centre
// in their direction; releasing every direction key lifts it (an attack), Space lifts it at once or
// taps at the centre when no direction is held. Escape is the back key.
//
// Gamepads: a gamepad finger drags from the screen centre in the left stick's direction, as far as
// the stick is pushed (the keyboard's drag radius at full tilt), once the stick leaves its dead zone.
// The south button holds the finger down too; the finger lifts (an attack) when the button is
// released or, without it, when the stick comes back into the dead zone. A stick moved while the
// finger is held charges as a held drag does.
#include <array>
#include <memory>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"

namespace engine {

class InputSystem;

// Something that reports touches or keys once per frame (a script, the window's event pump).
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called at the start of the input phase with the unscaled time since start.
    virtual void poll(InputSystem& input, double unscaledTime) = 0;
};

class InputSystem : public SceneSystem {
public:
    static constexpr int kKeyboardFinger = 100;
    static constexpr int kGamepadFinger = 101;
    // Stick deflection (0..1) below which the stick counts as centred.
    static constexpr float kGamepadDeadZone = 0.25f;

    explicit InputSystem(Scene& scene);

    int order() const override { return -100; }
    void onInput(Scene& scene) override;

    // Touch state of this frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* findTouch(int fingerId) const;

    // Key state of this frame.
    bool key(Key k) const { return held_[index(k)]; }
    bool keyDown(Key k) const { return pressed_[index(k)]; }
    bool keyUp(Key k) const { return released_[index(k)]; }
    bool backKey() const { return key(Key::Escape); }

    // Raw reports; they take effect in the next input phase.
    void touchDown(int fingerId, Vector2 position);
    void touchMove(int fingerId, Vector2 position);
    void touchUp(int fingerId, Vector2 position);
    void touchCancel(int fingerId);
    void pressKey(Key k);
    void releaseKey(Key k);
    // Lifts every finger (the window lost focus).
    void cancelAll();
    // The gamepad in use: left stick (-1..1, y up) and whether the south button is held. Takes
    // effect in the next input phase; a pad that goes away reports zero and false.
    void setGamepad(Vector2 stick, bool southHeld);

    void addSource(std::unique_ptr<InputSource> source);
    void clearSources();
    // Turns the desktop keyboard controls on or off (on by default).
    void setKeyboardSteering(bool on) { keyboardSteering_ = on; }
    // Distance of the keyboard finger from the screen centre while a direction is held.
    float keyboardDragRadius() const;

private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    void foldKeys();
    void steerWithKeyboard();
    void steerWithGamepad();
    void foldTouches();
    bool apply(const TouchEvent& e);
    Touch* find(int fingerId);

    Scene& scene_;
    std::vector<std::unique_ptr<InputSource>> sources_;
    std::vector<TouchEvent> queue_;
    std::vector<TouchEvent> deferred_;
    std::vector<TouchEvent> folding_;
    std::vector<int> blocked_;
    std::vector<Touch> touches_;
    std::vector<int> changedThisFrame_;
    std::vector<std::pair<Key, bool>> keyEvents_;
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> pressed_{};
    std::array<bool, kKeys> released_{};
    bool keyboardSteering_ = true;
    bool keyboardFingerDown_ = false;
    Vector2 keyboardFingerPos_{0.0f};
    Vector2 gamepadStick_{0.0f};
    bool gamepadSouth_ = false;
    bool gamepadSouthWas_ = false;
    bool gamepadFingerDown_ = false;
    Vector2 gamepadFingerPos_{0.0f};
};

// A finger driven by code (tests, the autoplay bot): keeps its own id and last position.
class VirtualFinger {
public:
    explicit VirtualFinger(InputSystem& input, int fingerId = 0) : input_(input), id_(fingerId) {}
    void press(Vector2 position);
    void moveTo(Vector2 position);
    void release();
    void cancel();
    // Press and release; the touch is Began this frame and Ended in the next.
    void tap(Vector2 position);
    bool down() const { return down_; }
    Vector2 position() const { return position_; }
    int fingerId() const { return id_; }

private:
    InputSystem& input_;
    int id_;
    bool down_ = false;
    Vector2 position_{0.0f};
};

}  // namespace engine

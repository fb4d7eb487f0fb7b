/*
 * Collects raw touch and key reports in queues and turns them into the state the game reads, once
 * per frame in onInput. Sources are polled first, then keys are folded, because the keyboard
 * steering reads the key state; both steering steps queue touches of their own, so touches are
 * folded last. A second change of a key in one frame, or a change to a finger that has just begun
 * or ended, is carried to the next frame in order. VirtualFinger reports through the same queue.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Screen.h"

namespace engine {

// TouchRecorder writes these names and TouchScript reads them back, so the spellings must stay in
// step with isTouchPhase and TouchScript::poll.
const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "cancelled";
    }
    return "?";
}

InputSystem::InputSystem(Scene& scene) : scene_(scene) {
    queue_.reserve(32);
    deferred_.reserve(32);
    touches_.reserve(10);
    // --script FILE: the run replays the file's touches (see TouchScript).
    if (const std::string path = Settings::get("script"); !path.empty()) {
        std::string error;
        if (auto script = TouchScript::load(path, error))
            addSource(std::make_unique<TouchScript>(std::move(*script)));
        else
            logError("{}", error);
    }
}

// The pointer goes into touches_, so do not keep it past the next input phase.
const Touch* InputSystem::findTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

Touch* InputSystem::find(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void InputSystem::touchDown(int fingerId, Vector2 p) { queue_.push_back({TouchEvent::Kind::Down, fingerId, p}); }
void InputSystem::touchMove(int fingerId, Vector2 p) { queue_.push_back({TouchEvent::Kind::Move, fingerId, p}); }
void InputSystem::touchUp(int fingerId, Vector2 p) { queue_.push_back({TouchEvent::Kind::Up, fingerId, p}); }
void InputSystem::touchCancel(int fingerId) { queue_.push_back({TouchEvent::Kind::Cancel, fingerId, {}}); }
void InputSystem::pressKey(Key k) { keyEvents_.push_back({k, true}); }
void InputSystem::releaseKey(Key k) { keyEvents_.push_back({k, false}); }

// Queues cancels and key releases, so the game sees them as ordinary changes in the next input
// phase. The steering flags are cleared at once; otherwise steering would go on moving a finger
// that has been cancelled.
void InputSystem::cancelAll() {
    for (const Touch& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) touchCancel(t.fingerId);
    keyboardFingerDown_ = false;
    gamepadFingerDown_ = false;
    gamepadSouth_ = gamepadSouthWas_ = false;
    gamepadStick_ = Vector2(0.0f);
    for (size_t k = 0; k < kKeys; ++k)
        if (held_[k]) releaseKey(static_cast<Key>(k));
}

void InputSystem::addSource(std::unique_ptr<InputSource> source) { sources_.push_back(std::move(source)); }
void InputSystem::clearSources() { sources_.clear(); }

float InputSystem::keyboardDragRadius() const {
    // On a 540x960 screen this is 0.2 * 540 = 108 pixels.
    return 0.2f * static_cast<float>(std::min(Screen::width(), Screen::height()));
}

void InputSystem::onInput(Scene& scene) {
    // Touches that ended last frame have been seen for one frame and go now, before new events are
    // folded; this frees the finger id for a new Down.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
    for (auto& s : sources_) s->poll(*this, scene.clock().unscaledTime);
    foldKeys();
    if (keyboardSteering_) steerWithKeyboard();
    steerWithGamepad();
    foldTouches();
}

void InputSystem::foldKeys() {
    pressed_.fill(false);
    released_.fill(false);
    std::array<bool, kKeys> changed{};
    std::vector<std::pair<Key, bool>> later;
    for (const auto& [k, down] : keyEvents_) {
        const size_t i = index(k);
        // One change per key and frame. A press and release queued together set pressed_ now and
        // released_ in the next frame.
        if (changed[i]) {
            later.push_back({k, down});
            continue;
        }
        if (held_[i] == down) continue;
        held_[i] = down;
        (down ? pressed_ : released_)[i] = true;
        changed[i] = true;
    }
    keyEvents_.swap(later);
}

void InputSystem::steerWithKeyboard() {
    // Opposite keys cancel out: Right and Left together give 1 - 1 = 0.
    const Vector2 dir(static_cast<float>((key(Key::Right) || key(Key::D)) - (key(Key::Left) || key(Key::A))),
                      static_cast<float>((key(Key::Up) || key(Key::W)) - (key(Key::Down) || key(Key::S))));
    const Vector2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
    const bool steering = dir.x != 0 || dir.y != 0;
    if (keyboardFingerDown_) {
        if (keyDown(Key::Space) || !steering) {
            touchUp(kKeyboardFinger, keyboardFingerPos_);
            keyboardFingerDown_ = false;
            return;
        }
        const Vector2 target = centre + glm::normalize(dir) * keyboardDragRadius();
        if (target != keyboardFingerPos_) {
            keyboardFingerPos_ = target;
            touchMove(kKeyboardFinger, target);
        }
        return;
    }
    if (steering) {
        keyboardFingerDown_ = true;
        keyboardFingerPos_ = centre;
        // The move below is queued in the same frame, but a finger that just began cannot move
        // yet: it is Began at the centre and Moved to the target one frame later.
        touchDown(kKeyboardFinger, centre);
        keyboardFingerPos_ = centre + glm::normalize(dir) * keyboardDragRadius();
        touchMove(kKeyboardFinger, keyboardFingerPos_);
    } else if (keyDown(Key::Space)) {
        touchDown(kKeyboardFinger, centre);
        touchUp(kKeyboardFinger, centre);
    }
}

void InputSystem::setGamepad(Vector2 stick, bool southHeld) {
    gamepadStick_ = stick;
    gamepadSouth_ = southHeld;
}

void InputSystem::steerWithGamepad() {
    const float tilt = std::min(1.0f, glm::length(gamepadStick_));
    const bool steering = tilt > kGamepadDeadZone;
    // The release edge lifts the finger even while the stick is still tilted; a tilted stick then
    // starts a new drag in the next frame.
    const bool southReleased = gamepadSouthWas_ && !gamepadSouth_;
    gamepadSouthWas_ = gamepadSouth_;
    const Vector2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
    if (gamepadFingerDown_ && (southReleased || (!steering && !gamepadSouth_))) {
        touchUp(kGamepadFinger, gamepadFingerPos_);
        gamepadFingerDown_ = false;
        return;
    }
    if (!steering && !gamepadSouth_) return;
    // Beyond the dead zone the drag grows from nothing to the full radius.
    const float reach = steering ? (tilt - kGamepadDeadZone) / (1.0f - kGamepadDeadZone) : 0.0f;
    // A tilt of 0.625 gives a reach of (0.625 - 0.25) / 0.75 = 0.5, half the radius. The division
    // by tilt cannot be by zero, since steering means tilt is above the dead zone.
    const Vector2 target = steering ? centre + gamepadStick_ / tilt * (reach * keyboardDragRadius()) : centre;
    if (!gamepadFingerDown_) {
        gamepadFingerDown_ = true;
        gamepadFingerPos_ = centre;
        touchDown(kGamepadFinger, centre);
    }
    if (target != gamepadFingerPos_) {
        gamepadFingerPos_ = target;
        touchMove(kGamepadFinger, target);
    }
}

void InputSystem::foldTouches() {
    changedThisFrame_.clear();
    std::vector<TouchEvent>& events = folding_;
    events.clear();
    // Events held back last frame go ahead of the new ones. The swap leaves deferred_ empty, so
    // the loop can refill it while reading events.
    events.swap(deferred_);
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
    std::vector<int>& blocked = blocked_;
    blocked.clear();
    for (const TouchEvent& e : events) {
        const bool isBlocked = std::find(blocked.begin(), blocked.end(), e.fingerId) != blocked.end();
        // Once one event of a finger has to wait, its later ones wait too, which keeps them in
        // order; other fingers go on. Down, Move, Up in one frame gives Began now, and Ended next
        // frame with the movement of both.
        if (isBlocked || !apply(e)) {
            deferred_.push_back(e);
            if (!isBlocked) blocked.push_back(e.fingerId);
        }
    }
}

// Applies one raw event; false when the finger already began or ended in this frame, in which case
// the event waits for the next frame.
bool InputSystem::apply(const TouchEvent& e) {
    Touch* t = find(e.fingerId);
    const bool locked = std::find(changedThisFrame_.begin(), changedThisFrame_.end(), e.fingerId) !=
                        changedThisFrame_.end();
    switch (e.kind) {
        case TouchEvent::Kind::Down:
            if (t) {
                // A finger that ended this frame is still listed, so its next Down waits until the
                // old touch is removed.
                if (locked) return false;
                // A second press of a finger that is already down reads as a move.
                return apply({TouchEvent::Kind::Move, e.fingerId, e.position});
            }
            touches_.push_back(Touch{e.fingerId, e.position, Vector2(0.0f), TouchPhase::Began});
            changedThisFrame_.push_back(e.fingerId);
            return true;
        case TouchEvent::Kind::Move:
            // A move of a finger that is not down is dropped as handled; returning false would put
            // it back in deferred_.
            if (!t) return true;
            if (locked) return false;
            if (e.position == t->position) return true;
            // Adds up over several moves in a frame: x going from 10 to 14 to 20 gives a delta of
            // 10.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Moved;
            return true;
        case TouchEvent::Kind::Up:
        case TouchEvent::Kind::Cancel:
            if (!t) return true;
            if (locked) return false;
            if (e.kind == TouchEvent::Kind::Up) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
            }
            t->phase = e.kind == TouchEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            changedThisFrame_.push_back(e.fingerId);
            return true;
    }
    return true;
}

// down_ and position_ follow what this finger reported, at once; the touch list changes only in
// the next input phase. A press while down becomes a move.
void VirtualFinger::press(Vector2 p) {
    if (down_) {
        moveTo(p);
        return;
    }
    down_ = true;
    position_ = p;
    input_.touchDown(id_, p);
}

void VirtualFinger::moveTo(Vector2 p) {
    if (!down_) return;
    position_ = p;
    input_.touchMove(id_, p);
}

void VirtualFinger::release() {
    if (!down_) return;
    down_ = false;
    input_.touchUp(id_, position_);
}

void VirtualFinger::cancel() {
    if (!down_) return;
    down_ = false;
    input_.touchCancel(id_);
}

void VirtualFinger::tap(Vector2 p) {
    press(p);
    release();
}

}  // namespace engine

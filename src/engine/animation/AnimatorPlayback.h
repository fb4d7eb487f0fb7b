#pragma once
// The running state machine of one animator over a controller: parameter values, the current state
// of layer 0 and its play time, the state a cross-fade leads to, and the rules that move between
// states. It knows nothing of scenes; the Animator component samples poses from it and delivers its
// events.
//
// Current and next state. Outside a cross-fade only the current state plays. A transition (or
// crossFade) with a duration starts a cross-fade: the current state stays current and keeps playing
// while it fades out, the destination is the next state and plays from the transition's offset
// while it fades in, and inTransition() is true. When the fade has run its duration the next state
// becomes the current one. So "the current state is no longer X" holds only once the fade out of X
// is over. A transition or play() without a duration switches at once.
//
// Hooks: onPlaybackStateEnter of the destination is reported when its transition starts (its first
// step of play, so an attack hook acts at the first frame of the attack); onPlaybackStateExit of the
// source when it stops playing: at the end of the fade, at once for a switch without fade.
//
// One step (advance):
//   1. the entry state is entered on the first step (its onStateEnter is reported then);
//   2. the current state's time moves by dt x speed (state speed x its speed parameter x the
//      animator's speed); during a cross-fade the next state moves too; events passed by either
//      are reported, each once per pass of its time;
//   3. a cross-fade whose duration has run out ends: the next state becomes current;
//   4. transitions are tested: any-state transitions first (in order, also during a cross-fade),
//      then, when no cross-fade runs, those of the current state (in order); the first whose
//      conditions all hold and whose exit time has come fires. At most one fires per step. The
//      triggers among its conditions are consumed; a trigger stays set until a transition uses it.
//      An any-state transition skips the state the machine is heading to (the next state during a
//      fade, otherwise the current one) unless it may transition to itself.
// An any-state transition firing during a cross-fade interrupts it: the state that fade led to
// becomes current at once (the source of the interrupted fade exits) and the new fade starts from it.
// A step with dt <= 0 (time scale 0) changes nothing: no time passes, no event, no transition.
#include <cstdint>
#include <vector>

#include "engine/animation/AnimatorController.h"

namespace engine {

class AnimatorPlayback {
public:
    struct StatePlay {
        int state = -1;
        float time = 0;        // play time in the clip, 0..length
        float normalized = 0;  // unwrapped: cycles played plus the fraction of the current one
        float previousNormalized = 0;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onPlaybackEvent(const AnimationEvent& event) = 0;
        virtual void onPlaybackStateExit(int state) = 0;
        virtual void onPlaybackStateEnter(int state) = 0;
    };

    // Resets parameters to their defaults and the machine to the entry state (entered at the next step).
    void reset(const AnimatorController* controller);
    const AnimatorController* controller() const { return controller_; }

    float value(int parameter) const { return values_[static_cast<size_t>(parameter)]; }
    void setValue(int parameter, float v) {
        float& slot = values_[static_cast<size_t>(parameter)];
        if (!(slot == v)) ++valuesVersion_;
        slot = v;
    }

    // Switches to a state now, without a cross-fade (normalizedTime in 0..1).
    void play(int state, float normalizedTime, Listener& listener);
    // Starts a cross-fade of `duration` seconds into a state (the next state until it ends).
    void crossFade(int state, float duration, Listener& listener);

    void advance(float dt, float speed, Listener& listener);

    const StatePlay& current() const { return current_; }
    // The state a running cross-fade leads to; state -1 when none runs.
    const StatePlay& next() const { return next_; }
    bool inTransition() const { return next_.state >= 0; }
    // Weight of the next state in the blend, 0 to 1 over the fade (0 when no fade runs).
    float nextWeight() const;
    // Root displacement of the last step, animator-local, cross-fade weighted.
    const Vector3& rootDelta() const { return rootDelta_; }

private:
    float stateSpeed(int state, float speed) const;
    Vector3 advanceState(StatePlay& play, float dt, float speed, Listener& listener);
    bool conditionHolds(const AnimatorCondition& c) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t) const;
    void evaluateTransitions(Listener& listener);
    void startTransition(const AnimatorTransition& t, Listener& listener);
    void enter(int state, float normalizedTime, float fade, Listener& listener);
    void finishFade(Listener& listener);
    static StatePlay startOf(int state, float normalizedTime, const AnimationClip& clip);

    // A test of the transitions that found none whose conditions held: the conditions read only the
    // values, so while these and the states stay as they were, no transition can fire.
    struct Quiet {
        uint64_t values = ~uint64_t{0};
        int current = -1;
        int next = -1;
    };
    bool quiet() const;

    const AnimatorController* controller_ = nullptr;
    std::vector<float> values_;
    // Moves with every change of a value that a condition could tell apart.
    uint64_t valuesVersion_ = 0;
    Quiet quiet_;
    StatePlay current_;
    StatePlay next_;
    bool entryPending_ = false;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    Vector3 rootDelta_{0.0f};
};

}  // namespace engine

#pragma once
// The running state machine of one animator over a controller: parameter values, the current state
// of layer 0 and its play time, the state being faded out, and the rules that move between states.
// It knows nothing of scenes; the Animator component samples poses from it and delivers its events.
//
// One step (advance):
//   1. the entry state is entered on the first step (its onStateEnter is reported then);
//   2. the current state's time moves by dt x speed (state speed x its speed parameter x the
//      animator's speed); during a cross-fade the fading state moves too; events passed by either
//      are reported, each once per pass of its time;
//   3. transitions are tested: any-state transitions first (in order, also during a cross-fade),
//      then, when no cross-fade runs, those of the current state (in order); the first whose
//      conditions all hold and whose exit time has come fires. At most one fires per step. The
//      triggers among its conditions are consumed; a trigger stays set until a transition uses it.
//   The destination becomes the current state at once (currentStateIs reports it from that step);
//   it starts at the transition's offset and cross-fades over the transition's duration in seconds.
// A step with dt <= 0 (time scale 0) changes nothing: no time passes, no event, no transition.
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
    void setValue(int parameter, float v) { values_[static_cast<size_t>(parameter)] = v; }

    // Switches to a state now, without a cross-fade (normalizedTime in 0..1).
    void play(int state, float normalizedTime, Listener& listener);
    // Starts a cross-fade of `duration` seconds into a state now.
    void crossFade(int state, float duration, Listener& listener);

    void advance(float dt, float speed, Listener& listener);

    const StatePlay& current() const { return current_; }
    const StatePlay& fading() const { return fading_; }
    bool inTransition() const { return inTransition_; }
    // Weight of the current state during a cross-fade (1 when none runs).
    float currentWeight() const;
    // Root displacement of the last step, animator-local, cross-fade weighted.
    const Vector3& rootDelta() const { return rootDelta_; }

private:
    float stateSpeed(int state, float speed) const;
    Vector3 advanceState(StatePlay& play, float dt, float speed, Listener& listener);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(const AnimatorTransition& t) const;
    void evaluateTransitions(Listener& listener);
    void startTransition(const AnimatorTransition& t, Listener& listener);
    void enter(int state, float normalizedTime, float fade, Listener& listener);

    const AnimatorController* controller_ = nullptr;
    std::vector<float> values_;
    StatePlay current_;
    StatePlay fading_;
    bool inTransition_ = false;
    bool entryPending_ = false;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    Vector3 rootDelta_{0.0f};
};

}  // namespace engine

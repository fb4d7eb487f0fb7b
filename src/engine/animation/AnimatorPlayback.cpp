/*
 * Runs one controller's clips and transitions, reporting to a Listener as it goes. A step of
 * advance moves play time, ends a fade that has run out, then tests transitions. Fired
 * transitions, play and crossFade share enter, which updates current_ and next_ before calling the
 * hooks, because a hook may call back into this object. valuesVersion_ ties parameter changes to
 * the quiet_ verdict that lets a step skip the tests. Without a controller from reset, advance,
 * play and crossFade do nothing.
 */
#include "engine/animation/AnimatorPlayback.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AnimatorPlayback::reset(const AnimatorController* controller) {
    controller_ = controller;
    values_.clear();
    // Makes an earlier quiet_ stale; otherwise a new controller with matching state indices would
    // inherit the old verdict.
    ++valuesVersion_;
    current_ = StatePlay{};
    next_ = StatePlay{};
    entryPending_ = false;
    rootDelta_ = Vector3(0);
    if (!controller_) return;
    values_.reserve(controller_->parameters.size());
    for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
    current_.state = controller_->entryState;
    entryPending_ = true;
}

float AnimatorPlayback::nextWeight() const {
    if (!inTransition()) return 0;
    if (fadeDuration_ <= 0) return 1;
    return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

void AnimatorPlayback::play(int state, float normalizedTime, Listener& listener) {
    if (!controller_ || state < 0 || state >= static_cast<int>(controller_->states.size())) return;
    // Drops the pending entry report, or the next advance would report entering this state a
    // second time.
    entryPending_ = false;
    enter(state, std::clamp(normalizedTime, 0.0f, 1.0f), 0, listener);
}

void AnimatorPlayback::crossFade(int state, float duration, Listener& listener) {
    if (!controller_ || state < 0 || state >= static_cast<int>(controller_->states.size())) return;
    entryPending_ = false;
    enter(state, 0, duration, listener);
}

float AnimatorPlayback::stateSpeed(int state, float speed) const {
    const AnimatorState& s = controller_->states[static_cast<size_t>(state)];
    float v = s.speed * speed;
    if (s.speedParameter >= 0) v *= values_[static_cast<size_t>(s.speedParameter)];
    // Clips do not play backwards.
    return v > 0 ? v : 0;
}

Vector3 AnimatorPlayback::advanceState(StatePlay& play, float dt, float speed, Listener& listener) {
    const AnimatorState& s = controller_->states[static_cast<size_t>(play.state)];
    const AnimationClip& clip = *s.clip;
    const float delta = dt * stateSpeed(play.state, speed);
    // Stored even when the state stands still, so an exit time passed in the last step is not seen
    // as passed again.
    play.previousNormalized = play.normalized;
    if (!(delta > 0)) return Vector3(0);
    // The state decides looping; a clip shared by a looping and a one-shot state plays both ways.
    const float from = play.time;
    const AnimationClip::Step step =
        clip.step(from, delta, s.loop, [&](const AnimationEvent& e) { listener.onPlaybackEvent(e); });
    play.time = step.time;
    play.normalized += delta / clip.length;
    return clip.rootDelta(from, step.wraps, step.time);
}

void AnimatorPlayback::advance(float dt, float speed, Listener& listener) {
    // Cleared first, so a step that returns early leaves no displacement from the step before.
    rootDelta_ = Vector3(0);
    if (!controller_ || controller_->states.empty()) return;
    if (entryPending_) {
        entryPending_ = false;
        listener.onPlaybackStateEnter(current_.state);
        if (!controller_) return;  // the hook changed the controller
    }
    // Comes after the entry report, so a first step with dt 0 still enters the entry state.
    if (!(dt > 0)) return;
    const Vector3 currentDelta = advanceState(current_, dt, speed, listener);
    if (inTransition()) {
        // Fades run on plain dt, not scaled by speed. Counting before the weight is taken gives
        // the last step full weight: with duration 0.1, 0.08 elapsed and dt 0.04, the ratio 1.2
        // clamps to 1.
        fadeElapsed_ += dt;
        const float w = nextWeight();
        const Vector3 nextDelta = advanceState(next_, dt, speed, listener);
        rootDelta_ = currentDelta * (1 - w) + nextDelta * w;
        if (fadeElapsed_ >= fadeDuration_) {
            finishFade(listener);
            if (!controller_ || entryPending_) return;  // the exit hook changed the controller
        }
    } else {
        rootDelta_ = currentDelta;
    }
    evaluateTransitions(listener);
}

void AnimatorPlayback::finishFade(Listener& listener) {
    const int source = current_.state;
    current_ = next_;
    next_ = StatePlay{};
    listener.onPlaybackStateExit(source);
}

bool AnimatorPlayback::conditionHolds(const AnimatorCondition& c) const {
    const float v = values_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
        case ConditionMode::If: return v != 0;
        case ConditionMode::IfNot: return v == 0;
        case ConditionMode::Greater: return v > c.threshold;
        case ConditionMode::Less: return v < c.threshold;
        case ConditionMode::Equals: return v == c.threshold;
        case ConditionMode::NotEqual: return v != c.threshold;
    }
    return false;
}

// A transition without conditions passes, leaving only its exit time to wait for.
bool AnimatorPlayback::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions)
        if (!conditionHolds(c)) return false;
    return true;
}

bool AnimatorPlayback::exitTimeReached(const AnimatorTransition& t) const {
    if (!t.hasExitTime) return true;
    const bool loops = controller_->states[static_cast<size_t>(current_.state)].loop;
    // With exit time 0.9, a step from 0.85 to 0.95 raises the floor from -1 to 0 and counts; the
    // next, to 1.05, stays at 0 and does not.
    if (loops && t.exitTime < 1) {
        // Once per cycle, at the moment the cycle passes the exit time.
        return std::floor(current_.normalized - t.exitTime) > std::floor(current_.previousNormalized - t.exitTime);
    }
    // Stays true once reached, so conditions that come to hold later can still fire the
    // transition.
    return current_.normalized >= t.exitTime;
}

bool AnimatorPlayback::quiet() const {
    return quiet_.values == valuesVersion_ && quiet_.current == current_.state && quiet_.next == next_.state;
}

void AnimatorPlayback::evaluateTransitions(Listener& listener) {
    if (quiet()) return;
    // Exit times count only for a transition whose conditions hold.
    bool held = false;
    const int heading = inTransition() ? next_.state : current_.state;
    const std::vector<AnimatorTransition>& any = controller_->anyStateTransitions;
    for (const TransitionRun& run : controller_->anyStateRuns) {
        if (run.gated && !conditionHolds(run.gate)) continue;
        for (size_t i = run.begin; i < run.end; ++i) {
            const AnimatorTransition& t = any[i];
            // Skipping without setting held is sound: the heading depends only on the two states,
            // which quiet_ also compares.
            if (t.destination == heading && !t.canTransitionToSelf) continue;
            if (!conditionsHold(t)) continue;
            if (exitTimeReached(t)) {
                startTransition(t, listener);
                return;
            }
            // Only time is missing here, and time does not move valuesVersion_, so the next step
            // has to test again.
            held = true;
        }
    }
    if (!inTransition()) {
        for (const AnimatorTransition& t : controller_->states[static_cast<size_t>(current_.state)].transitions) {
            if (!conditionsHold(t)) continue;
            if (exitTimeReached(t)) {
                startTransition(t, listener);
                return;
            }
            held = true;
        }
    }
    if (!held) quiet_ = {valuesVersion_, current_.state, next_.state};
}

void AnimatorPlayback::startTransition(const AnimatorTransition& t, Listener& listener) {
    // The triggers below are written directly, bypassing setValue, so the version moves here.
    ++valuesVersion_;
    for (const AnimatorCondition& c : t.conditions)
        if (controller_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0;
    for (int p : t.clearTriggers) values_[static_cast<size_t>(p)] = 0;
    // Comes after the triggers are reset, so one set again by a hook survives.
    enter(t.destination, t.offset, t.duration, listener);
}

AnimatorPlayback::StatePlay AnimatorPlayback::startOf(int state, float normalizedTime, const AnimationClip& clip) {
    StatePlay play;
    play.state = state;
    play.time = normalizedTime * clip.length;
    play.normalized = normalizedTime;
    // Equal to the start, so an exit time before the offset does not count as just passed.
    play.previousNormalized = normalizedTime;
    return play;
}

void AnimatorPlayback::enter(int state, float normalizedTime, float fade, Listener& listener) {
    const AnimationClip& clip = *controller_->states[static_cast<size_t>(state)].clip;
    const int source = current_.state;
    // Hooks last in each case: they may set parameters or even play another state.
    if (fade > 0 && source >= 0) {
        const bool interrupting = inTransition();
        // If A is fading to B when C is entered, B becomes current with its play time kept, A
        // exits, and B fades to C.
        if (interrupting) current_ = next_;
        next_ = startOf(state, normalizedTime, clip);
        fadeElapsed_ = 0;
        fadeDuration_ = fade;
        if (interrupting) listener.onPlaybackStateExit(source);
        listener.onPlaybackStateEnter(state);
        return;
    }
    // A switch without fade ends both states of a running fade, so the incoming one is remembered
    // for its exit report.
    const int fadingIn = next_.state;
    current_ = startOf(state, normalizedTime, clip);
    next_ = StatePlay{};
    if (source >= 0) listener.onPlaybackStateExit(source);
    if (fadingIn >= 0) listener.onPlaybackStateExit(fadingIn);
    listener.onPlaybackStateEnter(state);
}

}  // namespace engine

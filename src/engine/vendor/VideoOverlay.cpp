/*
 * Holds the one ad video that may run at a time, as a countdown plus a callback. play() stores
 * both, tick() adds time, and close() or an auto-closing tick() leads to finish(), which delivers
 * the answer; reset() drops it unanswered.
 */
#include "engine/vendor/VideoOverlay.h"

#include <algorithm>

#include "engine/core/Settings.h"

namespace engine::vendor {

VideoOverlay& VideoOverlay::instance() {
    static VideoOverlay overlay;
    return overlay;
}

double VideoOverlay::defaultLength() { return std::max(0.0f, Settings::getFloat("ads-video-seconds", 5.0f)); }

bool VideoOverlay::play(std::string title, double seconds, std::function<void(bool)> finished) {
    if (state_.active) return false;
    // A length below zero becomes 0. Even then play() does not answer at once: the callback waits
    // for the next tick() or close().
    state_ = State{true, std::move(title), std::max(0.0, seconds), 0};
    finished_ = std::move(finished);
    return true;
}

void VideoOverlay::close() {
    if (state_.active) finish(state_.canClose());
}

void VideoOverlay::tick(double unscaledDt) {
    if (!state_.active) return;
    state_.elapsed += std::max(0.0, unscaledDt);
    // A small tolerance: a 5 s video at 1/60 s steps ends on frame 300, not 301.
    if (state_.elapsed + 1e-9 >= state_.length) state_.elapsed = std::max(state_.elapsed, state_.length);
    if (autoClose_ && state_.canClose()) finish(true);
}

void VideoOverlay::reset() {
    state_ = State{};
    finished_ = nullptr;
}

void VideoOverlay::finish(bool completed) {
    // State and callback are cleared before the call, so the callback may start the next video
    // with play().
    auto done = std::move(finished_);
    finished_ = nullptr;
    state_ = State{};
    if (done) done(completed);
}

}  // namespace engine::vendor

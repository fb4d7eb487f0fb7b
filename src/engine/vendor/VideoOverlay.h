#pragma once
// The full-screen "video" of the local ad networks: a countdown of a few seconds of real
// (unscaled) time, then a close button. Closing before the countdown ends is a skip.
//
// Without a window (headless runs, tests) the video closes by itself when the countdown ends, as a
// watched video. A window presenter draws state() every frame, routes taps on its close button to
// close() and turns autoClose off. Main thread only.
#include <functional>
#include <string>

namespace engine::vendor {

class VideoOverlay {
public:
    static VideoOverlay& instance();

    struct State {
        bool active = false;
        std::string title;
        double length = 0;
        double elapsed = 0;
        double remaining() const { return length > elapsed ? length - elapsed : 0; }
        bool canClose() const { return active && elapsed >= length; }
    };

    // Starts a video; false (and nothing shown) while another one is on screen.
    // finished(completed) runs once, when it closes: completed is false for a skip.
    bool play(std::string title, double seconds, std::function<void(bool completed)> finished);
    // The player closes the video (complete if the countdown is over, otherwise a skip).
    void close();
    // Advances the countdown (VendorPump, once per frame).
    void tick(double unscaledDt);

    const State& state() const { return state_; }
    bool active() const { return state_.active; }
    void setAutoClose(bool autoClose) { autoClose_ = autoClose; }
    bool autoClose() const { return autoClose_; }
    // Ends any video without an answer (tests).
    void reset();

    // Seconds of a video: the setting "ads-video-seconds", 5 by default.
    static double defaultLength();

private:
    void finish(bool completed);

    State state_;
    std::function<void(bool)> finished_;
    bool autoClose_ = true;
};

}  // namespace engine::vendor

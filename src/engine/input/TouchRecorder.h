#pragma once
// Records the touches of a session (and the back and pause keys) in the touch-script format, with the
// run's seed and step, so that `--script FILE` replays the same session headless:
//
//   { "seed": 3, "step": 0.016666666666666666, "window": true,
//     "touches": [ { "t": 0.5, "phase": "began", "x": 270, "y": 300, "finger": 0 }, ... ] }
//
// Each entry is a touch as the game saw it in one frame, at that frame's unscaled time, in pixels of
// the 540x960 reference screen. "window" tells the replay to keep the platform screens as the window
// has them (the video waits for its close button). Created by `--record FILE` (the setting
// "record"); the file is written by save() and when the recorder goes away.
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/scene/Registry.h"

namespace engine {

class TouchRecorder : public SceneSystem {
public:
    TouchRecorder(Scene& scene);
    ~TouchRecorder() override;

    // Right after the input system has folded the frame's touches.
    int order() const override { return -99; }
    void onInput(Scene& scene) override;

    // The seed and the fixed step of the recorded run (written into the file).
    void setRun(uint64_t seed, double step);
    // Writes the file; false (and logged) when it cannot be written.
    bool save();
    size_t entryCount() const { return entries_.size(); }

private:
    std::string path_;
    uint64_t seed_ = 1;
    double step_ = 1.0 / 60.0;
    Json entries_ = Json::array();
    bool saved_ = false;
};

}  // namespace engine

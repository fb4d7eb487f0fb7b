/*
 * Notes each frame's touch changes and a few key edges as JSON entries, then writes them as one
 * document. The startup hook creates the recorder when the "record" setting is not empty; onInput
 * adds entries frame by frame, and the destructor saves unless save() has already run.
 */
#include "engine/input/TouchRecorder.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

const bool installed = [] {
    Runner::addSceneSetup([](Scene& scene, const RunOptions& options) {
        if (!Settings::get("record").empty()) scene.system<TouchRecorder>().setRun(options.seed, options.step);
    });
    return true;
}();

// Covers just the keys onInput loops over; a key added there needs a name here. Steering keys are
// not recorded, since their effect is already in the touches of the keyboard finger.
const char* keyName(Key k) {
    switch (k) {
        case Key::Escape: return "escape";
        case Key::Pause: return "pause";
        case Key::Return: return "return";
        default: return nullptr;
    }
}

}  // namespace

TouchRecorder::TouchRecorder(Scene&) : path_(Settings::get("record")) {}

void TouchRecorder::setRun(uint64_t seed, double step) {
    seed_ = seed;
    step_ = step;
}

TouchRecorder::~TouchRecorder() {
    if (!saved_) save();
}

void TouchRecorder::onInput(Scene& scene) {
    const InputSystem* input = scene.findSystem<InputSystem>();
    if (!input) return;
    const double t = scene.clock().unscaledTime;
    // Scales to reference pixels: x 540 on a 1080 wide screen is stored as 270. TouchScript::poll
    // does the reverse.
    const float sx = static_cast<float>(Screen::kDefaultWidth) / static_cast<float>(Screen::width());
    const float sy = static_cast<float>(Screen::kDefaultHeight) / static_cast<float>(Screen::height());
    for (const Touch& touch : input->touches()) {
        // A resting finger needs no entry, as the input system makes it stationary when no event
        // arrives.
        if (touch.phase == TouchPhase::Stationary) continue;
        Json e = {{"t", t}, {"phase", touchPhaseName(touch.phase)}, {"finger", touch.fingerId}};
        if (touch.phase != TouchPhase::Canceled) {
            e["x"] = touch.position.x * sx;
            e["y"] = touch.position.y * sy;
        }
        entries_.push_back(std::move(e));
    }
    for (Key k : {Key::Escape, Key::Pause, Key::Return}) {
        if (input->keyDown(k)) entries_.push_back({{"t", t}, {"key", keyName(k)}, {"phase", "down"}});
        if (input->keyUp(k)) entries_.push_back({{"t", t}, {"key", keyName(k)}, {"phase", "up"}});
    }
}

bool TouchRecorder::save() {
    // Set even if writing fails, so the destructor does not try again.
    saved_ = true;
    if (path_.empty()) return false;
    const Json doc = {{"seed", seed_}, {"step", step_}, {"window", true}, {"touches", entries_}};
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    if (!out) {
        logError("record: cannot write {}", path_);
        return false;
    }
    logInfo("record: {} entries written to {}", entries_.size(), path_);
    return true;
}

}  // namespace engine

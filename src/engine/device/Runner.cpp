/*
 * Drives one run from start to exit code. run() gives registered commands the chance to end the
 * program, then seeds the random source, creates the scene and hands it to the window loop or
 * steps it headless. Hooks and the default scene must be registered before run(), which reads them
 * from shared state. The summary fields gather during the run and are printed at its end.
 */
#include "engine/device/Runner.h"

#include <chrono>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {
struct RunnerState {
    Runner::WindowLoop windowLoop;
    std::vector<Runner::Command> commands;
    std::vector<Runner::SceneSetup> sceneSetups;
    std::string defaultScene = "Loading";
};
const auto programStart = std::chrono::steady_clock::now();

RunnerState& state() {
    static RunnerState s;
    return s;
}
}  // namespace

nlohmann::json& RunSummary::fields() {
    static nlohmann::json f = nlohmann::json::object();
    return f;
}
void RunSummary::set(const std::string& key, const nlohmann::json& value) { fields()[key] = value; }
void RunSummary::add(const std::string& key, double amount) { fields()[key] = number(key) + amount; }
// contains() comes first because operator[] would insert a null for a missing key. Missing or
// non-numeric fields count as 0, so add() can start a sum.
double RunSummary::number(const std::string& key) {
    auto& f = fields();
    return (f.contains(key) && f[key].is_number()) ? f[key].get<double>() : 0.0;
}

void Runner::setWindowLoop(WindowLoop loop) { state().windowLoop = std::move(loop); }
bool Runner::hasWindowLoop() { return static_cast<bool>(state().windowLoop); }
void Runner::addCommand(Command command) { state().commands.push_back(std::move(command)); }
void Runner::addSceneSetup(SceneSetup setup) { state().sceneSetups.push_back(std::move(setup)); }
void Runner::setDefaultScene(const std::string& name) { state().defaultScene = name; }

double Runner::secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

// The scene setups, then the first scene; 0, or the exit code that ends the program.
static int loadFirstSceneOf(Scene& scene, const RunOptions& options) {
    for (auto& setup : state().sceneSetups) setup(scene, options);
    std::string first = options.scene.empty() ? state().defaultScene : options.scene;
    if (!SceneManager::hasScene(first)) {
        if (!options.scene.empty()) {
            std::cerr << "error: unknown scene \"" << first << "\"\n";
            return 2;
        }
        first.clear();  // no start scene in content yet: run an empty world
    }
    if (!first.empty() && !scene.loadSceneNow(first)) {
        std::cerr << "error: scene \"" << first << "\" could not be loaded (see the log)\n";
        return 3;
    }
    return 0;
}

void Runner::stepHeadless(Scene& scene, int64_t frames, double step) {
    // The quit flag is tested before each frame, so after a request made during loading no frame
    // runs.
    for (int64_t i = 0; i < frames && !Device::quitRequested(); ++i) scene.frame(step);
}

int Runner::run(const RunOptions& options) {
    for (auto& command : state().commands) {
        int code = 0;
        if (command(options, code)) return code;
    }
    // Seeded ahead of the setups and the first load, so that what they draw from it repeats with
    // the same seed.
    Random::seed(options.seed);
    Scene scene;
    int loadCode = 0;
    auto wallStart = std::chrono::steady_clock::now();
    // Passed to the window loop as a callback, so the loop decides when loading happens. Keeps the
    // code in loadCode because the loop's own result may differ, and restarts the clock so that
    // loading isn't counted in wallSeconds.
    const SceneLoad loadFirstScene = [&]() -> int {
        loadCode = loadFirstSceneOf(scene, options);
        wallStart = std::chrono::steady_clock::now();
        return loadCode;
    };

    int code = 0;
    if (!options.headless && state().windowLoop) {
        code = state().windowLoop(scene, options, loadFirstScene);
        // A failed load outranks the loop's own result and skips the summary.
        if (loadCode != 0) return loadCode;
    } else {
        if (loadFirstScene() != 0) return loadCode;
        if (!options.headless) logWarn("no window layer available; running headless");
        const int64_t frames = options.frames < 0 ? 600 : options.frames;
        stepHeadless(scene, frames, options.step);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // A failure code from the window loop wins; otherwise the code given to
    // Device::quitWithError() counts.
    if (code == 0) code = Device::exitCode();

    // A recorded window session prints its summary too, to compare with its headless replay.
    if (options.headless || !state().windowLoop || !Settings::get("record").empty()) {
        // Works on a copy; the engine's figures are written last and replace fields of the same
        // name that were set during the run.
        nlohmann::json summary = RunSummary::fields();
        summary["frames"] = scene.clock().frameCount;
        summary["simSeconds"] = scene.clock().time;
        summary["wallSeconds"] = wall;
        summary["scene"] = scene.sceneName();
        summary["seed"] = options.seed;
        std::cout << summary.dump() << std::endl;
    }
    return code;
}

}  // namespace engine

#pragma once
// Runs the application: headless (fixed real step, no window) or in a window (installed by the
// render layer). Options come from the command line; everything else reads engine::Settings.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Scene;

struct RunOptions {
    bool headless = false;
    int64_t frames = -1;  // -1: until quit
    uint64_t seed = 1;
    double step = 1.0 / 60.0;  // headless real step
    std::string scene;         // first scene; empty: the default start scene
    std::string screenshot;    // window mode: write the last frame here
    int width = 540;
    int height = 960;
};

// Extra figures of the end-of-run JSON summary (the game adds its own).
class RunSummary {
public:
    static void set(const std::string& key, const nlohmann::json& value);
    static void add(const std::string& key, double amount);
    static double number(const std::string& key);
    static nlohmann::json& fields();
};

class Runner {
public:
    // Builds the first scene; 0, or the exit code that ends the program.
    using SceneLoad = std::function<int()>;
    // Runs the window; `loadFirstScene` is called once, on this thread, while the window opens.
    using WindowLoop = std::function<int(Scene&, const RunOptions&, const SceneLoad& loadFirstScene)>;
    // A hook run before the scene starts; returning true ends the program with `exitCode`.
    using Command = std::function<bool(const RunOptions&, int& exitCode)>;
    // A hook run on the application's scene world once it exists, before the first scene loads
    // (input sources such as the autoplay bot install themselves here).
    using SceneSetup = std::function<void(Scene&, const RunOptions&)>;

    static void setWindowLoop(WindowLoop loop);
    static bool hasWindowLoop();
    static void addCommand(Command command);
    static void addSceneSetup(SceneSetup setup);
    static void setDefaultScene(const std::string& name);

    // Seeds the random source, builds the first scene and runs it; prints the JSON summary when
    // headless. Returns the process exit code.
    static int run(const RunOptions& options);
    // Seconds since the program started (taken when the engine's statics are set up).
    static double secondsSinceStart();
    // Runs `frames` headless frames on an existing scene (tests, benchmarks).
    static void stepHeadless(Scene& scene, int64_t frames, double step = 1.0 / 60.0);
};

}  // namespace engine

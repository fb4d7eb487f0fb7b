#pragma once
// Window mode: opens the window, attaches the GL renderer, the SDL2_mixer audio and the SDL input to
// the scene world, and runs frames in real time until the window closes, Device::quit() is called or
// options.frames frames have run. Frames are capped at the clock's target frame rate (60 unless the
// game sets another). Losing focus, minimising or going to the background sets the time scale to 0,
// pauses the audio and calls Scene::applicationPause(true); coming back undoes all three. Nothing
// runs while minimised or in the background.
//
// With options.screenshot the loop renders options.frames frames (1 if not given) with a fixed
// 1/60 s step and writes the last one as PNG. Registered with the Runner at start-up, so
// `knockout` without --headless uses it.
//
// Given `loadFirstScene`, the window, its GL context and the renderer are made on a helper thread
// while the scene loads on this one (where the platform allows windows on other threads); the
// context is then handed to this thread, which runs every frame. A failing load closes the window
// again and its exit code is returned.
#include "engine/device/Runner.h"

namespace engine {

class Scene;

int runWindowed(Scene& scene, const RunOptions& options);
int runWindowed(Scene& scene, const RunOptions& options, const Runner::SceneLoad& loadFirstScene);

// Exit codes of runWindowed besides 0.
constexpr int kExitNoWindow = 4;
constexpr int kExitScreenshotFailed = 5;

}  // namespace engine

#pragma once
// The fixture of the documentation pictures: the game plays headless up to a moment, then a real
// window renders that frame into <build>/screenshots/. A test is skipped when no GL window can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Random.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/window/WindowLoop.h"
#include "flow/PlayData.h"
#include "support/PlatformServices.h"

namespace testing_support {

class PlayShotFixture : public ::testing::Test {
protected:
    // Archives of this build, a fresh screen and run, and the seed of the one random source.
    void prepareShots(uint64_t seed) {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        engine::Screen::reset();
        engine::Random::seed(seed);
        game::PlayData::resetForNewRun();
        std::filesystem::create_directories(KNOCKOUT_BINARY_DIR "/screenshots");
    }

    bool playUntil(const std::function<bool()>& moment, int maxFrames = 60 * 120) {
        for (int i = 0; i < maxFrames && !moment(); ++i) {
            scene.frame(1.0 / 60.0);
            PlatformServicesScope::pump(1.0 / 60.0);
        }
        return moment();
    }

    // Renders the scene as it stands in a window of the given size and writes the last frame.
    void shoot(const std::string& name, int frames = 1, int width = 540, int height = 960) {
        engine::RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR "/screenshots/") + name;
        options.frames = frames;
        options.width = width;
        options.height = height;
        const int code = engine::runWindowed(scene, options);
        if (code == engine::kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
        ASSERT_EQ(code, 0);
        EXPECT_TRUE(std::filesystem::file_size(options.screenshot) > 10000);
    }

    PlatformServicesScope services;
    engine::Scene scene;
};

}  // namespace testing_support

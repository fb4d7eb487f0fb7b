// The game's window on X11 gets its context through EGL, with the depth buffer GLX gives and so the
// same picture; asked for GLX, or when EGL gives no context, it opens through GLX and plays the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/KnockoutCli.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

struct InterfaceCase {
    const char* name;
    const char* variable;  // set for the run, or nullptr
    const char* value;
    bool throughEgl;
    bool eglRefused;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string depthLine(const std::string& log) {
    std::smatch m;
    return std::regex_search(log, m, std::regex("depth buffer [0-9]+ bits, [0-9]+ samples")) ? m.str() : "";
}

TEST(GlInterface, EglFirstWithGlxsDepthAndPictureAndGlxWhenAskedOrWhenEglFails) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && std::string(driver) != "x11")
        GTEST_SKIP() << "not an X11 window";
    const InterfaceCase cases[] = {
        {"EGL first", nullptr, nullptr, true, false},
        {"GLX asked for", "SDL_VIDEO_X11_FORCE_EGL", "0", false, false},
        // libglvnd finds no EGL driver at all.
        {"EGL without a driver", "__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", false, true},
    };
    std::string firstPicture, firstDepth;
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir data;
        const std::string shot = data.str() + "/shot.png";
        if (c.variable) setenv(c.variable, c.value, 1);
        const testing_support::GameRun run = testing_support::runKnockout(
            "--screenshot " + shot + " --frames 40 --data-dir " + data.str() + "/data", true);
        if (c.variable) unsetenv(c.variable);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("OpenGL through EGL") != std::string::npos, c.throughEgl) << run.output;
        EXPECT_EQ(run.output.find("no context through EGL") != std::string::npos, c.eglRefused) << run.output;
        const std::string depth = depthLine(run.output), picture = fileBytes(shot);
        ASSERT_FALSE(depth.empty()) << run.output;
        ASSERT_FALSE(picture.empty());
        if (firstPicture.empty()) {
            firstPicture = picture;
            firstDepth = depth;
            continue;
        }
        EXPECT_EQ(depth, firstDepth);
        EXPECT_TRUE(picture == firstPicture) << "the window shows another picture";
    }
}

}  // namespace

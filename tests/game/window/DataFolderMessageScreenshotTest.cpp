// The message a player sees when the data folder cannot be used: the game is started in a real window
// (Xvfb) with a regular file as its data folder, shows the message instead of a black screen, writes
// the picture to <build>/screenshots/data-folder-message.png and ends with the data-folder exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/KnockoutCli.h"
#include "support/PngProbe.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

using testing_support::Png;

// The box around the pixels much brighter than the dark background: the text's ink.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, pixels = 0;
};

InkBox inkOf(const Png& png) {
    InkBox box;
    for (int y = 0; y < png.h; ++y)
        for (int x = 0; x < png.w; ++x) {
            const uint8_t* p = png.at(x, y);
            if (p[0] + p[1] + p[2] < 3 * 150) continue;
            ++box.pixels;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// Runs in a folder of its own for the life of the object, so the data folder can have a short name
// and the picture no random temporary path.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

TEST(DataFolderMessageScreenshot, AFileAsTheDataFolderShowsACentredMessageAndExitsWithItsCode) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    testing_support::TempDir dir;
    InFolder inDir(dir.str());
    const std::string notAFolder = "knockout-run";
    std::ofstream(notAFolder) << "not a folder";
    std::filesystem::create_directories(KNOCKOUT_BINARY_DIR "/screenshots");
    const std::string shot = KNOCKOUT_BINARY_DIR "/screenshots/data-folder-message.png";
    std::filesystem::remove(shot);

    const testing_support::GameRun run = testing_support::runKnockout(
        "--data-dir " + notAFolder + " --screenshot " + shot + " --frames 10 --width 540 --height 960", true);
    for (const char* noWindow : {"cannot open a window", "no OpenGL 3.3", "renderer could not start"})
        if (run.output.find(noWindow) != std::string::npos) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_NE(run.output.find("is a file, not a folder"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--data-dir"), std::string::npos) << "the message says what to do\n" << run.output;

    const Png png = testing_support::loadPng(shot);
    ASSERT_EQ(png.w, 540) << "the window showed the message and wrote its picture\n" << run.output;
    ASSERT_EQ(png.h, 960);
    const InkBox ink = inkOf(png);
    ASSERT_GT(ink.pixels, 3000) << "text is drawn, not a black screen";
    EXPECT_GT(ink.bottom - ink.top, 100) << "several lines of text";
    EXPECT_LT(ink.right - ink.left, png.w) << "the text keeps inside the window";
    EXPECT_GT(ink.left, 10);
    EXPECT_LT(ink.right, png.w - 10);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, png.w / 2.0, png.w * 0.05) << "centred across";
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, png.h / 2.0, png.h * 0.05) << "centred down";
}

}  // namespace

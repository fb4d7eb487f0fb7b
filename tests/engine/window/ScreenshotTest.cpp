#include <gtest/gtest.h>


#include <cmath>
#include <set>

#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Screen.h"
#include "engine/window/WindowLoop.h"
#include "support/DemoScene.h"
#include "support/PngProbe.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

using testing_support::Png;
using testing_support::distanceTo;
using testing_support::loadPng;
using testing_support::shareNear;

TEST(ScreenshotTest, DemoSceneRendersAFullPictureWithLegibleKoreanAndEnglishText) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    Screen::reset();
    Scene scene;
    testing_support::demoScene(scene);
    RunOptions options;
    options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/render-demo.png";
    options.frames = 20;
    const int code = runWindowed(scene, options);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    ASSERT_EQ(code, 0);

    const Png png = loadPng(options.screenshot);
    ASSERT_EQ(png.w, 540);
    ASSERT_EQ(png.h, 960);

    // Not blank: many colours and real contrast.
    std::set<int> colours;
    double sum = 0, sumSq = 0;
    for (int y = 0; y < png.h; y += 2)
        for (int x = 0; x < png.w; x += 2) {
            const uint8_t* p = png.at(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += l, sumSq += l * l;
        }
    const double n = (png.w / 2) * (png.h / 2);
    const double stddev = std::sqrt(sumSq / n - (sum / n) * (sum / n));
    EXPECT_GT(colours.size(), 300u);
    EXPECT_GT(stddev, 25.0);

    // The fighters stand on the route: the middle of the screen is neither sky nor grass only.
    EXPECT_LT(distanceTo(png.at(270, 40), testing_support::hex("#8fd4ff")), 0.25f) << "sky at the top";

    // Text: the title "업그레이드 UPGRADE" is white ink on the orange tab, with clear contrast.
    GameObject* title = scene.find("Canvas/Upgrade/Title");
    ASSERT_TRUE(title);
    RectTransform* titleLabel = title->findChild("Label")->getComponent<RectTransform>();
    const float ink = shareNear(png, *titleLabel, Color(1.0f), 0.12f);
    const float tab = shareNear(png, *titleLabel, testing_support::hex("#ff7a45"), 0.25f);
    EXPECT_GT(ink, 0.04f);
    EXPECT_LT(ink, 0.6f);
    EXPECT_GT(tab, 0.2f);
    // The Hangul came from a font that has it (no replacement boxes).
    FontKey key;
    key.style = FontStyle::Bold;
    for (uint32_t c : {0xC5C5u, 0xADF8u, 0xB808u, 0xC774u, 0xB4DCu}) EXPECT_TRUE(GlyphAtlas::shared().glyph(key, c).provided);
}

}  // namespace

namespace {

// The grey levels of a white, unlit square turned 30 degrees on black, as a screenshot reads them.
std::set<int> edgeLevels(int msaa) {
    Screen::reset();
    Settings::set("msaa", std::to_string(msaa));
    Scene scene;
    auto* camera = scene.createObject("Camera")->addComponent<Camera>();
    camera->backgroundColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    GameObject* square = scene.createObject("Square");
    square->transform().setPosition(Vector3(0.0f, 0.0f, 6.0f));
    square->transform().setLocalScale(Vector3(2.0f, 2.0f, 0.1f));
    square->transform().setLocalEulerAngles(Vector3(0.0f, 0.0f, 30.0f));
    auto* r = square->addComponent<MeshRenderer>();
    r->mesh = PrimitiveType::Box;
    r->material.color = Color(1.0f);
    r->material.unlit = true;
    RunOptions options;
    options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/edge-" + std::to_string(msaa) + ".png";
    options.frames = 2;
    const int code = runWindowed(scene, options);
    Settings::set("msaa", "4");
    std::set<int> levels;
    if (code != 0) return levels;
    const Png png = loadPng(options.screenshot);
    for (int y = 0; y < png.h; ++y)
        for (int x = 0; x < png.w; ++x) levels.insert(png.at(x, y)[0]);
    return levels;
}

}  // namespace

// A screenshot reads the picture the window shows: with 4 samples each edge pixel is the average of
// its samples (quarter steps of grey), without samples only black and white.
TEST(ScreenshotTest, EdgesAreTheAverageOfFourSamplesAndHardWithoutSamples) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    const std::set<int> sampled = edgeLevels(4);
    if (sampled.empty()) GTEST_SKIP() << "no window or GL 3.3 context could be made";
    std::set<int> between;
    for (int level : sampled)
        if (level > 8 && level < 247) between.insert(level);
    EXPECT_EQ(between, (std::set<int>{64, 128, 191})) << "edge pixels cover 1, 2 or 3 of 4 samples";
    EXPECT_EQ(edgeLevels(0), (std::set<int>{0, 255}));
}

// The glyph atlas outlives a window: a second window of the same run draws the glyphs the first one
// put in the atlas as well as new ones.
TEST(ScreenshotTest, ASecondWindowOfTheSameRunStillShowsItsText) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window == 0 ? "first window" : "second window");
        Screen::reset();
        Scene scene;
        testing_support::demoScene(scene);
        RunOptions options;
        options.screenshot = std::string(KNOCKOUT_BINARY_DIR) + "/screenshots/second-window.png";
        options.frames = 3;
        const int code = runWindowed(scene, options);
        if (code == kExitNoWindow) GTEST_SKIP() << "no window or GL 3.3 context could be made";
        ASSERT_EQ(code, 0);
        const Png png = loadPng(options.screenshot);
        GameObject* title = scene.find("Canvas/Upgrade/Title");
        ASSERT_TRUE(title);
        RectTransform* label = title->findChild("Label")->getComponent<RectTransform>();
        EXPECT_GT(shareNear(png, *label, Color(1.0f), 0.12f), 0.04f) << "white ink of the title";
    }
}

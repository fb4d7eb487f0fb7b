#pragma once
// The size of the screen the game draws to, in pixels. Headless runs keep the default portrait
// phone size (540x960) so that cameras, canvases and scripted touches behave as in the window.
namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width();
    static int height();
    static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
    // Called by the window on creation and resize; sizes below 1 are clamped to 1.
    static void setSize(int width, int height);
    // Back to the default size (tests).
    static void reset();
};

}  // namespace engine

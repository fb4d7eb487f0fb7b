#pragma once
// The size of the screen the game draws to, in pixels. Headless runs keep the default portrait
// phone size (540x960) so that cameras, canvases and scripted touches behave as in the window.
//
// The safe area is the part of the screen that no notch, rounded corner or home bar covers: the
// screen less the insets of the setting "safe-area" ("TOP,BOTTOM,LEFT,RIGHT" in pixels, as
// `--safe-area` gives it) or of setSafeInsets.
#include <string>

namespace engine {

struct SafeInsets {
    int top = 0, bottom = 0, left = 0, right = 0;
    bool operator==(const SafeInsets&) const = default;
};

// The safe area in pixels, origin bottom left.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width();
    static int height();
    static float aspect() { return static_cast<float>(width()) / static_cast<float>(height()); }
    // Called by the window on creation and resize; sizes below 1 are clamped to 1.
    static void setSize(int width, int height);
    // Back to the default size and no insets (tests).
    static void reset();

    static SafeInsets safeInsets();
    static void setSafeInsets(const SafeInsets& insets);
    // Never empty: insets that would leave less than a pixel are cut down.
    static PixelRect safeArea();
    // Reads "TOP,BOTTOM,LEFT,RIGHT" (four whole numbers of pixels, 0 or more); false with `error`.
    static bool parseSafeInsets(const std::string& text, SafeInsets& out, std::string& error);
};

}  // namespace engine

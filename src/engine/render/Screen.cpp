/*
 * Holds the screen size and safe-area insets in file-level variables shared by the static Screen
 * methods. Insets come from the setting or from setSafeInsets; the settings revision decides when
 * the setting is read again, and safeArea turns the result into a rectangle.
 */
#include "engine/render/Screen.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {
namespace {
int screenWidth = Screen::kDefaultWidth;
int screenHeight = Screen::kDefaultHeight;
SafeInsets insets;
// The settings revision the insets were last read at; an explicit setSafeInsets wins until the
// setting changes again.
unsigned insetsRevision = ~0u;

void syncInsetsFromSettings() {
    const unsigned revision = Settings::revision();
    if (revision == insetsRevision) return;
    // Recorded before parsing, so a malformed setting is warned about once per revision and not on
    // each query.
    insetsRevision = revision;
    if (!Settings::has("safe-area")) return;
    SafeInsets parsed;
    std::string error;
    if (Screen::parseSafeInsets(Settings::get("safe-area"), parsed, error))
        insets = parsed;
    else
        logWarn("safe area: {}; the whole screen is used", error);
}
}  // namespace

int Screen::width() { return screenWidth; }
int Screen::height() { return screenHeight; }

void Screen::setSize(int width, int height) {
    screenWidth = std::max(1, width);
    screenHeight = std::max(1, height);
}

void Screen::reset() {
    setSize(kDefaultWidth, kDefaultHeight);
    insets = SafeInsets{};
    // Marks the present settings as already read; otherwise the next query would bring their
    // insets back.
    insetsRevision = Settings::revision();
}

SafeInsets Screen::safeInsets() {
    syncInsetsFromSettings();
    return insets;
}

void Screen::setSafeInsets(const SafeInsets& value) {
    // Syncing first uses up any pending settings change, which would otherwise overwrite the new
    // value on the next read.
    syncInsetsFromSettings();
    insets = value;
}

PixelRect Screen::safeArea() {
    const SafeInsets i = safeInsets();
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // Left and bottom are served first and the opposite side gets what remains, less one pixel. At
    // width 540, insets of 500 and 100 become 500 and 39, leaving 1.
    const float left = std::min<float>(i.left, w - 1), right = std::min<float>(i.right, w - 1 - left);
    const float bottom = std::min<float>(i.bottom, h - 1), top = std::min<float>(i.top, h - 1 - bottom);
    return PixelRect{left, bottom, w - left - right, h - bottom - top};
}

bool Screen::parseSafeInsets(const std::string& text, SafeInsets& out, std::string& error) {
    std::vector<int> values;
    size_t start = 0;
    // The <= lets an empty last piece through to from_chars, which rejects it, so empty text and a
    // trailing comma are errors.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        int v = -1;
        const char* first = text.data() + start;
        const char* last = text.data() + comma;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last || v < 0 || v > 100000) {
            error = "the safe area \"" + text + "\" is not TOP,BOTTOM,LEFT,RIGHT in whole pixels";
            return false;
        }
        values.push_back(v);
        start = comma + 1;
    }
    if (values.size() != 4) {
        error = "the safe area \"" + text + "\" needs four numbers: TOP,BOTTOM,LEFT,RIGHT";
        return false;
    }
    out = SafeInsets{values[0], values[1], values[2], values[3]};
    return true;
}

}  // namespace engine

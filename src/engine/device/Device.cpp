/*
 * Holds the process-wide device state and stands between the game and the real hardware. Vibration
 * and web pages go through handlers installed from outside; without one, the call is still
 * recorded. Quitting is a request: it raises a flag for the running loop to poll, along with an
 * exit code read when the run ends.
 */
#include "engine/device/Device.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct State {
    RuntimePlatform platform = RuntimePlatform::LinuxDesktop;
    std::string languageOverride;
    bool editor = false;
    bool quit = false;
    int exitCode = 0;
    std::string lastURL;
    int vibrations = 0;
    std::function<void(int)> vibrate;
    std::function<void(const std::string&)> openURL;
};
// Built on first use, so calls made while other files' statics are being set up find it ready.
State& state() {
    static State s;
    return s;
}
}  // namespace

RuntimePlatform Device::platform() { return state().platform; }
void Device::setPlatform(RuntimePlatform p) { state().platform = p; }

std::string Device::systemLanguage() {
    if (!state().languageOverride.empty()) return state().languageOverride;
    std::string code = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The first entry is the most preferred locale, and its language part comes without the
        // country, such as "en" for en_US. The string lives in the list's memory, so it is copied
        // before SDL_free().
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    return code;
}

void Device::setLanguageOverride(const std::string& code) { state().languageOverride = code; }
bool Device::isEditor() { return state().editor; }
void Device::setEditor(bool editor) { state().editor = editor; }

bool Device::isWebAddress(const std::string& url) {
    auto startsWith = [&url](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // One argument for the browser launcher: no spaces or control characters inside.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool Device::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        logWarn("not opening {:?}: only http and https addresses are opened", url);
        return false;
    }
    state().lastURL = url;
    logInfo("open URL {}", url);
    if (state().openURL) state().openURL(url);
    return true;
}
const std::string& Device::lastOpenedURL() { return state().lastURL; }

void Device::quit() { state().quit = true; }
void Device::quitWithError(int exitCode) {
    state().exitCode = exitCode;
    state().quit = true;
}
int Device::exitCode() { return state().exitCode; }
bool Device::quitRequested() { return state().quit; }
void Device::clearQuit() {
    state().quit = false;
    // The exit code goes too, so an earlier failure doesn't carry over into the next run.
    state().exitCode = 0;
}

void Device::vibrate(int ms) {
    ++state().vibrations;
    if (state().vibrate)
        state().vibrate(ms);
    else
        logDebug("vibrate {} ms", ms);
}
int Device::vibrationCount() { return state().vibrations; }
void Device::setVibrateHandler(std::function<void(int)> h) { state().vibrate = std::move(h); }
void Device::setOpenURLHandler(std::function<void(const std::string&)> h) { state().openURL = std::move(h); }

}  // namespace engine

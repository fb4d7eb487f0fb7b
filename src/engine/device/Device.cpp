#include "engine/device/Device.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
struct State {
    RuntimePlatform platform = RuntimePlatform::LinuxDesktop;
    std::string languageOverride;
    bool editor = false;
    bool quit = false;
    std::string lastURL;
    int vibrations = 0;
    std::function<void(int)> vibrate;
    std::function<void(const std::string&)> openURL;
};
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
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    return code;
}

void Device::setLanguageOverride(const std::string& code) { state().languageOverride = code; }
bool Device::isEditor() { return state().editor; }
void Device::setEditor(bool editor) { state().editor = editor; }

void Device::openURL(const std::string& url) {
    state().lastURL = url;
    logInfo("open URL {}", url);
    if (state().openURL) state().openURL(url);
}
const std::string& Device::lastOpenedURL() { return state().lastURL; }

void Device::quit() { state().quit = true; }
bool Device::quitRequested() { return state().quit; }
void Device::clearQuit() { state().quit = false; }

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

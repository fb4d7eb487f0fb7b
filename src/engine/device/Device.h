#pragma once
// The device the game runs on: platform, system language, editor mode, URLs, quitting, vibration.
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { LinuxDesktop, WindowsDesktop, OSXDesktop, Android, IPhone };

class Device {
public:
    static RuntimePlatform platform();
    static void setPlatform(RuntimePlatform p);  // tests and the --platform option
    // Two-letter language code of the OS locale ("en", "ko", "fr"...); --lang overrides; "en" if none.
    static std::string systemLanguage();
    static void setLanguageOverride(const std::string& code);
    // True while a single stage template is played directly (--test-stage).
    static bool isEditor();
    static void setEditor(bool editor);
    // Opens a web page (http or https) in the system's browser; any other address is logged and
    // refused. True when the address was handed on.
    static bool openURL(const std::string& url);
    static bool isWebAddress(const std::string& url);
    // The last address handed on ("" if none).
    static const std::string& lastOpenedURL();
    static void quit();
    // Quits, and the process ends with this exit code (a run that could not do what it was asked).
    static void quitWithError(int exitCode);
    static int exitCode();
    static bool quitRequested();
    static void clearQuit();
    // Vibrates for the given time; window builds rumble a gamepad if present, else only log.
    static void vibrate(int milliseconds = 400);
    static int vibrationCount();
    // Installed by the window layer to reach real hardware.
    static void setVibrateHandler(std::function<void(int)> handler);
    static void setOpenURLHandler(std::function<void(const std::string&)> handler);
};

}  // namespace engine

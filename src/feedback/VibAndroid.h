#pragma once
// The Android path of the vibrator: the app's activity and its "vibrator" system service, looked up
// once on first use and kept for the life of the app. The engine's device layer is the bridge to the
// platform, so the lookup and the "vibrate" call go through engine::Device.
#include <cstdint>
#include <string>

namespace game {

class VibAndroid {
public:
    // Handles of the platform objects once resolved (empty before first use).
    static inline std::string playerClass;
    static inline std::string currentActivity;
    static inline std::string vibrator;

    static void vibrate(int64_t milliseconds);
    // How many times the service was looked up (once per app run).
    static int resolveCount();

private:
    static void resolve();
};

}  // namespace game

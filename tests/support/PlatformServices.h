#pragma once
// Fixture helpers for code that uses the local platform services (ads, games service, analytics).
#include <string>

#include "engine/core/Settings.h"
#include "engine/vendor/MainThreadQueue.h"
#include "engine/vendor/PlatformServices.h"
#include "engine/vendor/VideoOverlay.h"
#include "support/TempDir.h"

namespace testing_support {

// Default answers of every service setting, so one test's choice never leaks into the next.
inline void defaultServiceSettings() {
    engine::Settings::set("ads", "always");
    engine::Settings::set("ads-seed", "1");
    engine::Settings::set("ads-video-seconds", "5");
    engine::Settings::set("games-signin", "ok");
    engine::Settings::set("games-ascending-boards", "");
    engine::Settings::set("analytics-deps", "available");
    engine::Settings::set("analytics-signin", "ok");
}

// A fresh data folder and fresh services; restores the defaults when it goes.
class PlatformServicesScope {
public:
    PlatformServicesScope() {
        defaultServiceSettings();
        dir.useAsDataDir();
        engine::vendor::resetPlatformServices();
        engine::MainThreadQueue::adoptCurrentThreadAsMain();
    }
    ~PlatformServicesScope() {
        engine::vendor::resetPlatformServices();
        defaultServiceSettings();
        engine::Prefs::reset();
    }
    // Re-reads the settings (fill mode, seeds) after a test changed them.
    void restartServices() { engine::vendor::resetPlatformServices(); }

    // One frame's worth of platform work: hand answers over, advance a video by `dt` real seconds.
    static size_t pump(double dt = 1.0 / 60.0) {
        const size_t ran = engine::MainThreadQueue::drain();
        engine::vendor::VideoOverlay::instance().tick(dt);
        return ran;
    }
    static void pumpFor(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds; t += dt) pump(dt);
        pump(0);
    }

    TempDir dir;
};

}  // namespace testing_support

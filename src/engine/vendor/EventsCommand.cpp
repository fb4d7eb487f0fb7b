// `knockout --events [--data-dir D]`: prints the stored analytics events as JSON lines, newest
// last, and exits without starting the game.
#include <iostream>

#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/AnalyticsService.h"

namespace engine::vendor {
namespace {

const bool registered = [] {
    Runner::addCommand([](const RunOptions&, int& exitCode) {
        if (!Settings::getBool("events")) return false;
        AnalyticsService::printEvents(std::cout, Paths::dataDir());
        std::cout.flush();
        exitCode = 0;
        return true;
    });
    return true;
}();

}  // namespace
}  // namespace engine::vendor

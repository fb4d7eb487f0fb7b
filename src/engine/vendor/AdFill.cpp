/*
 * Turns the "ads" setting into outcomes for ad requests. The mode is read once, at construction,
 * and both draws share one generator, so the order of calls decides the results in flaky mode.
 */
#include "engine/vendor/AdFill.h"

#include "engine/core/Settings.h"

namespace engine::vendor {
namespace {
constexpr double kFlakyNoFill = 0.25;
constexpr double kFlakyError = 0.10;
constexpr double kFlakyShowFailure = 0.10;
}  // namespace

FillMode fillModeFromSetting() {
    const std::string v = Settings::get("ads", "always");
    if (v == "never") return FillMode::Never;
    if (v == "flaky") return FillMode::Flaky;
    // An unrecognised value counts as always.
    return FillMode::Always;
}

const char* fillModeName(FillMode mode) {
    switch (mode) {
        case FillMode::Never: return "never";
        case FillMode::Flaky: return "flaky";
        default: return "always";
    }
}

AdFill::AdFill(uint64_t salt) : mode_(fillModeFromSetting()) {
    const uint64_t seed = static_cast<uint64_t>(Settings::getInt("ads-seed", Settings::getInt("seed", 1)));
    // The salt is added after the multiplication, so two objects with the same seed setting but
    // different salts start from different seeds.
    random_.seed(seed * 0x9E3779B97F4A7C15ull + salt);
}

AdFill::Outcome AdFill::drawLoad() {
    switch (mode_) {
        case FillMode::Always: return Outcome::Filled;
        case FillMode::Never: return Outcome::NoFill;
        case FillMode::Flaky: break;
    }
    const double u = std::uniform_real_distribution<double>(0, 1)(random_);
    // One draw is split into ranges: below 0.25 no fill, then below 0.35 an error, otherwise
    // filled. A draw of 0.30 is an error.
    if (u < kFlakyNoFill) return Outcome::NoFill;
    if (u < kFlakyNoFill + kFlakyError) return Outcome::Error;
    return Outcome::Filled;
}

bool AdFill::drawShowFailure() {
    if (mode_ != FillMode::Flaky) return false;
    return std::uniform_real_distribution<double>(0, 1)(random_) < kFlakyShowFailure;
}

}  // namespace engine::vendor

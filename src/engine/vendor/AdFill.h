#pragma once
// Whether the local ad networks have a video to give: the setting "ads" (always | never | flaky,
// default always). Flaky draws no-fills and load failures from a seeded source of its own
// ("ads-seed", else "seed", else 1), one draw per request in request order, so runs repeat.
#include <cstdint>
#include <random>
#include <string>

namespace engine::vendor {

enum class FillMode { Always, Never, Flaky };

FillMode fillModeFromSetting();
const char* fillModeName(FillMode mode);

class AdFill {
public:
    // salt separates the streams of the two networks.
    explicit AdFill(uint64_t salt);
    FillMode mode() const { return mode_; }
    // One request's outcome.
    enum class Outcome { Filled, NoFill, Error };
    Outcome drawLoad();
    // Whether an opened video fails to show.
    bool drawShowFailure();

private:
    FillMode mode_;
    std::mt19937_64 random_;
};

}  // namespace engine::vendor

// Start-up: the game program run in its window (software GL under Xvfb when scripts/bench runs it)
// until its first frame is on screen, as a player starts it. Each run is a fresh process; the game
// logs when the first frame was shown. Figures: start_first_frame_ms (window mode) and
// start_headless_first_frame_ms (the same program without a window, up to its first frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// Runs a command and returns what it printed (stdout and stderr), or nothing when it failed.
bool runCapturing(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    return pclose(pipe) == 0;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_StartFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (scripts/bench runs this under Xvfb)");
        return;
    }
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "knockout-startup-bench";
    std::filesystem::remove_all(data);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + KNOCKOUT_BINARY + " --frames 2 --data-dir " + data.string();
    const std::regex shown("first frame shown ([0-9.]+) ms after start");
    std::vector<double> ms;
    std::string out;
    for (auto _ : state) {
        std::smatch m;
        if (!runCapturing(command, out) || !std::regex_search(out, m, shown)) {
            state.SkipWithError(("the game did not show a frame: " + out.substr(0, 400)).c_str());
            return;
        }
        ms.push_back(std::stod(m[1].str()));
    }
    state.counters["start_first_frame_ms"] = median(ms);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartFirstFrame)->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_StartHeadless(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "knockout-startup-bench-headless";
    std::filesystem::remove_all(data);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + KNOCKOUT_BINARY + " --headless --frames 1 --data-dir " + data.string();
    std::vector<double> ms;
    std::string out;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!runCapturing(command, out)) {
            state.SkipWithError(("the headless game failed: " + out.substr(0, 400)).c_str());
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["start_headless_process_ms"] = median(ms);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartHeadless)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

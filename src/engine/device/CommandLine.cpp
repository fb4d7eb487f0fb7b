/*
 * Turns the program's arguments into a RunOptions plus global state in Settings, Paths and Device.
 * Parsing fills local variables and the options first, then further checks run on the parsed
 * values, and after the last of them the results are published. A replay script is read near the
 * end because its seed and step may replace values already stored.
 */
#include "engine/device/CommandLine.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Settings.h"
#include "engine/device/Device.h"
#include "engine/storage/Paths.h"

namespace engine {
namespace {

constexpr int64_t kMaxFrames = 1'000'000'000;
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 16384;

// from_chars reports values beyond 64 bits, and the end test refuses trailing text. On "12a" the
// result is false though out already holds 12, so a caller must not use out after a failure.
bool parseSeed(const std::string& text, uint64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && text[0] != '-' && ec == std::errc() && end == text.data() + text.size();
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Takes regular files alone, since opening a folder as a stream can succeed on some systems; the
// trial opening then shows whether permissions allow reading.
bool isReadableFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::ifstream(path).good();
}

bool isLanguageCode(const std::string& code) {
    // Length of the part before the first separator; without one, find_first_of gives npos and
    // min() turns that into the whole length. "en-US" counts 2 and passes, "english" counts 7 and
    // fails, and "es-419" fails below on its digits.
    const size_t letters = std::min(code.find_first_of("-_"), code.size());
    if (letters < 2 || letters > 3) return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

}  // namespace

namespace {

// A recorded session (--record) carries its seed and step, and was played with the window's
// platform screens: its replay takes them unless the command line says otherwise.
void applyRecordedRun(const std::string& path, bool seedGiven, bool stepGiven, RunOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Parses without exceptions and allows comments. Broken JSON gives a discarded value and a
    // bare list of touches an array; neither is an object, so both leave the options as they are.
    const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (!doc.is_object()) return;
    if (!seedGiven && doc.contains("seed") && doc["seed"].is_number_unsigned()) options.seed = doc["seed"].get<uint64_t>();
    if (!stepGiven && doc.contains("step") && doc["step"].is_number() && doc["step"].get<double>() > 0)
        options.step = doc["step"].get<double>();
    if (doc.value("window", false)) Settings::set("platform-screens", "1");
    // The caller has already stored the command line's seed and step, so both are stored again to
    // match what the options now hold.
    Settings::set("seed", std::to_string(options.seed));
    Settings::set("step", std::to_string(options.step));
}

}  // namespace

int parseCommandLine(int argc, char** argv, RunOptions& options, std::string& error) {
    CLI::App cli{"Knockout Run"};
    std::string dataDir, contentDir, archiveDir, lang, ads = "always", script, testStage, mode, seed, safeArea, record;
    std::string botPolicy = "buy";
    int stage = 0, msaa = 4;
    bool autoplay = false, events = false;
    cli.add_flag("--headless", options.headless, "run without a window");
    // The range starts at 0, so the -1 that RunOptions uses for "until quit" can come only from
    // leaving the option out.
    cli.add_option("--frames", options.frames, "number of frames to run (headless default 600)")
        ->check(CLI::Range(int64_t{0}, kMaxFrames));
    cli.add_option("--seed", seed, "seed of the random source (a whole number from 0)");
    cli.add_option("--step", options.step, "headless real time step in seconds (above 0)");
    cli.add_option("--scene", options.scene, "first scene (default: the loading scene)");
    cli.add_option("--data-dir", dataDir, "player data folder");
    cli.add_option("--content", contentDir, "content folder");
    cli.add_option("--archives", archiveDir, "folder of the stage archives");
    cli.add_option("--lang", lang, "language code overriding the system language");
    cli.add_option("--ads", ads, "ad fill: always, never or flaky")->check(CLI::IsMember({"always", "never", "flaky"}));
    cli.add_flag("--autoplay", autoplay, "a bot plays through touches");
    cli.add_option("--bot-policy", botPolicy, "what the bot does with coins: buy (levels it can afford) or nobuy")
        ->check(CLI::IsMember({"buy", "nobuy"}));
    cli.add_option("--stage", stage, "start this run at this stage number (the stored stage is kept)");
    cli.add_option("--mode", mode, "game mode: stage or timeattack")->check(CLI::IsMember({"stage", "timeattack"}));
    cli.add_option("--script", script, "JSON list of timed touches to replay");
    cli.add_option("--test-stage", testStage, "play one stage template file directly");
    cli.add_option("--screenshot", options.screenshot, "write the last rendered frame as PNG");
    cli.add_option("--width", options.width, "window width")->check(CLI::Range(kMinWindowSide, kMaxWindowSide));
    cli.add_option("--height", options.height, "window height")->check(CLI::Range(kMinWindowSide, kMaxWindowSide));
    cli.add_option("--safe-area", safeArea, "TOP,BOTTOM,LEFT,RIGHT insets in pixels that panels keep clear of (notch, home bar)")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Exactly three commas means the text is not empty, so front() and back() are
                // valid by the time they are evaluated. "80,,0,0" also has three commas and is
                // refused by the ",," test.
                return std::count(v.begin(), v.end(), ',') == 3 &&
                               v.find_first_not_of("0123456789,") == std::string::npos &&
                               v.find(",,") == std::string::npos && v.front() != ',' && v.back() != ','
                           ? std::string()
                           : "expected TOP,BOTTOM,LEFT,RIGHT in whole pixels, e.g. 80,40,0,0";
            },
            "TOP,BOTTOM,LEFT,RIGHT", "safe area"));
    cli.add_option("--record", record, "record the session's touches as a --script file (with the seed and step)");
    cli.add_option("--msaa", msaa, "samples per pixel of the window and screenshots (0: none)")->check(CLI::Range(0, 16));
    cli.add_flag("--events", events, "print the stored analytics events as JSON lines and exit");
    try {
        // Help is thrown as an exception too, derived from ParseError, so its handler has to come
        // first; otherwise --help would end with code 2.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return 2;
    }
    if (!seed.empty() && !parseSeed(seed, options.seed)) {
        error = "--seed: \"" + seed + "\" is not a whole number from 0 to 18446744073709551615";
        return 2;
    }
    if (!std::isfinite(options.step) || options.step <= 0) {
        error = "--step: " + std::to_string(options.step) + " is not a time step (a finite number of seconds above 0)";
        return 2;
    }
    if (options.headless && !options.screenshot.empty()) {
        error = "--screenshot needs a window; run without --headless (under Xvfb on a machine without a display)";
        return 2;
    }
    if (!contentDir.empty() && !isFolder(contentDir)) {
        error = "--content: no content folder at " + contentDir;
        return 2;
    }
    if (!testStage.empty() && !isReadableFile(testStage)) {
        error = "--test-stage: cannot read the stage template file " + testStage;
        return 2;
    }
    if (!lang.empty() && !isLanguageCode(lang)) {
        error = "--lang: \"" + lang + "\" is not a language code (two or three letters, such as en or ko)";
        return 2;
    }
    // From here on no argument is refused, so a rejected command line has changed no global state,
    // though options may already be partly filled.
    if (!dataDir.empty()) Paths::setDataDir(dataDir);
    if (!contentDir.empty()) Paths::setContentDir(contentDir);
    if (!archiveDir.empty()) Paths::setArchiveDir(archiveDir);
    if (!lang.empty()) Device::setLanguageOverride(lang);
    if (!testStage.empty()) {
        Device::setEditor(true);
        Settings::set("testStage", testStage);
    }
    Settings::set("ads", ads);
    Settings::set("autoplay", autoplay ? "1" : "0");
    Settings::set("botPolicy", botPolicy);
    Settings::set("headless", options.headless ? "1" : "0");
    Settings::set("seed", std::to_string(options.seed));
    // Stored only when given, like the other conditional settings below, so that readers can tell
    // a missing choice by has(). 0 and negative numbers count as not given.
    if (stage > 0) Settings::set("stage", std::to_string(stage));
    if (!mode.empty()) Settings::set("mode", mode);
    if (!script.empty()) Settings::set("script", script);
    if (events) Settings::set("events", "1");
    if (!safeArea.empty()) Settings::set("safe-area", safeArea);
    if (!options.scene.empty()) Settings::set("start-scene", options.scene);
    if (!record.empty()) Settings::set("record", record);
    Settings::set("step", std::to_string(options.step));
    Settings::set("msaa", std::to_string(msaa));
    Settings::set("window-remember", "1");
    // Counts the options rather than comparing sizes: --width 540 equals the default but is still
    // a choice.
    Settings::set("window-size-given", cli.count("--width") + cli.count("--height") > 0 ? "1" : "0");
    // Has to follow the lines that store seed and step, since it overwrites both. The counts tell
    // an explicit --seed 1 from the default 1, which the value itself can't.
    if (!script.empty()) applyRecordedRun(script, cli.count("--seed") > 0, cli.count("--step") > 0, options);
    if (!options.screenshot.empty()) Settings::set("screenshot", options.screenshot);
    return -1;
}

}  // namespace engine

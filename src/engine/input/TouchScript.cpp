/*
 * Loads timed touch and key entries from JSON and replays them into an InputSystem. load() reads
 * the file, parse() checks the entries and sorts them by time, and poll(), called in the input
 * phase, reports those that have come due and moves next_ past them. Two hooks registered at
 * startup check the script before a run and create the scene's input system. installTouchScript
 * adds a script to a scene directly.
 */
#include "engine/input/TouchScript.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {

// Leaves out untouched when the name is unknown. "back" and "escape" are the same key.
bool keyByName(const std::string& name, Key& out) {
    static const std::pair<const char*, Key> names[] = {
        {"escape", Key::Escape}, {"back", Key::Escape}, {"space", Key::Space}, {"return", Key::Return},
        {"up", Key::Up},         {"down", Key::Down},   {"left", Key::Left},   {"right", Key::Right},
        {"w", Key::W},           {"a", Key::A},         {"s", Key::S},         {"d", Key::D},
        {"pause", Key::Pause}};
    for (const auto& [n, k] : names)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

bool isTouchPhase(const std::string& p) {
    return p == "began" || p == "moved" || p == "stationary" || p == "ended" || p == "cancelled" || p == "canceled";
}

// Checks one entry and fills e. On failure the comma expressions set why and return false, and e
// may be half filled, so the caller must drop it.
bool readEntry(const Json& j, TouchScript::Entry& e, std::string& why) {
    if (!j.is_object()) return why = "expected an object", false;
    if (!j.contains("t") || !j["t"].is_number() || j["t"].get<double>() < 0)
        return why = "\"t\" must be a number of seconds >= 0", false;
    e.time = j["t"].get<double>();
    if (!j.contains("phase") || !j["phase"].is_string()) return why = "\"phase\" must be a string", false;
    e.phase = j["phase"].get<std::string>();
    // An entry with "key" is a key entry whatever else it holds; finger and position are not
    // looked at.
    if (j.contains("key")) {
        if (!j["key"].is_string() || !keyByName(j["key"].get<std::string>(), e.key))
            return why = "unknown key", false;
        if (e.phase != "down" && e.phase != "up" && e.phase != "press")
            return why = "a key phase is down, up or press", false;
        e.isKey = true;
        return true;
    }
    if (!isTouchPhase(e.phase)) return why = "unknown phase \"" + e.phase + "\"", false;
    if (j.contains("finger")) {
        if (!j["finger"].is_number_integer()) return why = "\"finger\" must be an integer", false;
        e.finger = j["finger"].get<int>();
    }
    const bool needsPosition = e.phase != "cancelled" && e.phase != "canceled" && e.phase != "stationary";
    if (needsPosition) {
        if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
            return why = "\"x\" and \"y\" must be numbers", false;
        e.position = Vector2(j["x"].get<float>(), j["y"].get<float>());
    }
    return true;
}

// A --script that cannot be read stops the run before it starts, with the reason.
const bool scriptChecked = [] {
    Runner::addCommand([](const RunOptions&, int& exitCode) {
        const std::string path = Settings::get("script");
        if (path.empty()) return false;
        std::string error;
        // The script loaded here is thrown away; the InputSystem constructor loads the file again
        // and would only log a failure.
        if (TouchScript::load(path, error)) return false;
        fprintf(stderr, "error: %s\n", error.c_str());
        exitCode = 2;
        return true;
    });
    // The input system (and with it the script) exists from the first frame of every run.
    Runner::addSceneSetup([](Scene& scene, const RunOptions&) { scene.system<InputSystem>(); });
    return true;
}();

}  // namespace

std::optional<TouchScript> TouchScript::parse(const Json& document, std::string& error) {
    const Json* list = &document;
    // Takes a bare list or an object with "touches", as TouchRecorder writes; the other members
    // are not used here.
    if (document.is_object() && document.contains("touches")) list = &document["touches"];
    if (!list->is_array()) {
        error = "a touch script is a JSON list of entries";
        return std::nullopt;
    }
    TouchScript script;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e;
        std::string why;
        if (!readEntry((*list)[i], e, why)) {
            // One bad entry rejects the whole script; i counts from 0.
            error = "entry " + std::to_string(i) + ": " + why;
            return std::nullopt;
        }
        script.entries_.push_back(e);
    }
    // Stable, so entries with the same time keep their order in the file; a "began" and an "ended"
    // at one time must not swap.
    std::stable_sort(script.entries_.begin(), script.entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return script;
}

std::optional<TouchScript> TouchScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the touch script";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // No callback, no exceptions, comments allowed; bad text gives a discarded value instead of a
    // throw.
    Json doc = Json::parse(text.str(), nullptr, false, true);
    if (doc.is_discarded()) {
        error = path + ": not valid JSON";
        return std::nullopt;
    }
    auto script = parse(doc, error);
    if (!script) error = path + ": " + error;
    return script;
}

void TouchScript::poll(InputSystem& input, double now) {
    const Vector2 scale(static_cast<float>(Screen::width()) / Screen::kDefaultWidth,
                        static_cast<float>(Screen::height()) / Screen::kDefaultHeight);
    // Catches up on every entry due since the last frame. The 1e-9 absorbs rounding, so an entry
    // at 0.5 still fires when now is 0.4999999999.
    while (next_ < entries_.size() && entries_[next_].time <= now + 1e-9) {
        const Entry& e = entries_[next_++];
        if (e.isKey) {
            // "press" passes both tests and queues a press and a release; for a key that was up,
            // foldKeys shows them in two successive frames.
            if (e.phase != "up") input.pressKey(e.key);
            if (e.phase != "down") input.releaseKey(e.key);
            continue;
        }
        const Vector2 p = e.position * scale;
        // "stationary" matches no branch and reports nothing.
        if (e.phase == "began")
            input.touchDown(e.finger, p);
        else if (e.phase == "moved")
            input.touchMove(e.finger, p);
        else if (e.phase == "ended")
            input.touchUp(e.finger, p);
        else if (e.phase == "cancelled" || e.phase == "canceled")
            input.touchCancel(e.finger);
    }
}

bool installTouchScript(Scene& scene, const std::string& path, std::string* error) {
    std::string why;
    auto script = TouchScript::load(path, why);
    if (!script) {
        logError("{}", why);
        if (error) *error = why;
        return false;
    }
    // The count is read before the next line moves the script away.
    logInfo("touch script {}: {} entries", path, script->entries().size());
    scene.system<InputSystem>().addSource(std::make_unique<TouchScript>(std::move(*script)));
    return true;
}

}  // namespace engine

#pragma once
// Scripted input: a JSON list of timed touches (and optionally keys) replayed by unscaled time since
// start, in the window or headless.
//
//   [ { "t": 0.50, "phase": "began", "x": 270, "y": 300 },
//     { "t": 0.60, "phase": "moved", "x": 330, "y": 300, "finger": 0 },
//     { "t": 0.90, "phase": "ended", "x": 330, "y": 300 },
//     { "t": 2.00, "key": "escape", "phase": "down" } ]
//
// Positions are pixels of the 540x960 reference screen (origin bottom left) and are scaled to the
// actual screen. Phases: began, moved, stationary (no change), ended, cancelled. Keys: escape, space,
// return, up, down, left, right, w, a, s, d, pause with phase down, up or press (down then up).
// The list may also be the "touches" of an object, as `--record` writes it (with "seed" and "step").
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/scene/Registry.h"

namespace engine {

class TouchScript : public InputSource {
public:
    struct Entry {
        double time = 0;
        bool isKey = false;
        Key key = Key::Escape;
        // For touches: began, moved, stationary, ended, cancelled; for keys: down, up, press.
        std::string phase;
        int finger = 0;
        Vector2 position{0.0f};
    };

    // Parses a script; on failure returns nothing and sets `error` (naming the entry at fault).
    static std::optional<TouchScript> parse(const Json& document, std::string& error);
    static std::optional<TouchScript> load(const std::string& path, std::string& error);

    void poll(InputSystem& input, double unscaledTime) override;
    const std::vector<Entry>& entries() const { return entries_; }
    bool finished() const { return next_ >= entries_.size(); }

private:
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

// Adds the script at `path` as a source of the scene's input; false (and logged) when it cannot be read.
bool installTouchScript(Scene& scene, const std::string& path, std::string* error = nullptr);

}  // namespace engine

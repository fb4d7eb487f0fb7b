#pragma once
// The game's sound clips by name, synthesised once from content/sounds.json:
//   { "sounds": { "hit": { "wave": "square", "freq": [220, 70], "duration": 0.15, "noise": 0.4 }, ... } }
// then replaced by the rendered files <archives>/sounds/<name>.wav where there are any (the synthesised
// clip stays the fallback of a missing or unreadable file).
// Loaded on first use. A malformed file or sound is logged with its name and leaves the library
// without that sound (lookups then fail with a clear error instead of playing garbage).
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Registry.h"

namespace engine {

class SoundLibrary {
public:
    // The clip of that name, or null when the library has none.
    static AudioClipPtr find(const std::string& name);
    static std::vector<std::string> names();
    // Replaces the library with the sounds of a document (tests); returns the errors met.
    static std::vector<std::string> loadDocument(const Json& document);
    // Adds or replaces one clip (tests, generated sounds).
    static void add(AudioClipPtr clip);
    // Forgets everything; the next lookup reads content/sounds.json again.
    static void reset();
};

}  // namespace engine

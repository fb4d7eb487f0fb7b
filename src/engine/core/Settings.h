#pragma once
// Run-time settings of the application: string values by key, filled from the command line
// ("ads", "lang", "autoplay", ...) and read by engine parts and the game.
#include <string>

namespace engine {

class Settings {
public:
    static void set(const std::string& key, const std::string& value);
    static bool has(const std::string& key);
    static std::string get(const std::string& key, const std::string& fallback = "");
    static int getInt(const std::string& key, int fallback = 0);
    static float getFloat(const std::string& key, float fallback = 0);
    static bool getBool(const std::string& key, bool fallback = false);
    static void clear();
    // Grows with every change, so that readers can cache what they parse from a value.
    static unsigned revision();
};

}  // namespace engine

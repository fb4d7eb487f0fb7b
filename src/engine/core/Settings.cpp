/*
 * Keeps one process-wide map of string settings and parses numbers and switches out of it at the
 * moment of reading. set() and clear() both advance a counter, so a reader that caches a parsed
 * value can compare revision() and parse again when it has moved.
 */
#include "engine/core/Settings.h"

#include <unordered_map>

namespace engine {
namespace {
std::unordered_map<std::string, std::string>& table() {
    static std::unordered_map<std::string, std::string> t;
    return t;
}
unsigned changes = 0;
}  // namespace

void Settings::set(const std::string& key, const std::string& value) {
    table()[key] = value;
    ++changes;
}
unsigned Settings::revision() { return changes; }
bool Settings::has(const std::string& key) { return table().count(key) > 0; }
std::string Settings::get(const std::string& key, const std::string& fallback) {
    auto it = table().find(key);
    return it == table().end() ? fallback : it->second;
}
int Settings::getInt(const std::string& key, int fallback) {
    try {
        // std::stoi reads the leading number and ignores the rest, so "12px" gives 12; it throws
        // on "abc" or a value beyond int, which ends in the fallback.
        return has(key) ? std::stoi(get(key)) : fallback;
    } catch (...) {
        return fallback;
    }
}
float Settings::getFloat(const std::string& key, float fallback) {
    try {
        return has(key) ? std::stof(get(key)) : fallback;
    } catch (...) {
        return fallback;
    }
}
bool Settings::getBool(const std::string& key, bool fallback) {
    if (!has(key)) return fallback;
    const std::string v = get(key);
    return v == "1" || v == "true" || v == "yes" || v == "on";
}
void Settings::clear() {
    table().clear();
    ++changes;
}

}  // namespace engine

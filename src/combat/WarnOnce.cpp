/*
 * Keeps a process-wide set of keys and logs a message only when its key is new.
 */
#include "combat/WarnOnce.h"

#include <unordered_set>

#include "engine/core/Log.h"

namespace game {
namespace {
std::unordered_set<std::string>& logged() {
    static std::unordered_set<std::string> keys;
    return keys;
}
}  // namespace

void warnOnce(const std::string& key, const std::string& message) {
    // Only the key decides: a different message under a known key is dropped.
    if (logged().insert(key).second) engine::logWarn("{}", message);
}

void resetWarnOnce() { logged().clear(); }

}  // namespace game

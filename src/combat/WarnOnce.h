#pragma once
// Authoring faults met while playing (a missing optional part, an index outside a table) are logged
// the first time only, so a fault repeated every frame does not flood the log.
#include <string>

namespace game {

// Logs `message` as a warning unless a warning with the same key was logged before.
void warnOnce(const std::string& key, const std::string& message);
// Forgets the keys already logged (tests).
void resetWarnOnce();

}  // namespace game

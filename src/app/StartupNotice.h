#pragma once
// Start-up faults the game cannot play through (an unusable data folder): the message is printed,
// shown in the window when there is one, and the process ends with a non-zero exit code.
#include <string>

#include "engine/device/Runner.h"

namespace app {

constexpr int kDataFolderExitCode = 4;

// Checks the player's data folder; on a fault returns the exit code after telling the player,
// otherwise -1.
int checkDataFolder(const engine::RunOptions& options);

}  // namespace app

#pragma once
// Parses knockout's command line into RunOptions and engine::Settings.
#include <string>

#include "engine/device/Runner.h"

namespace engine {

// Returns -1 to go on running; otherwise the exit code (0 after --help, 2 on a bad argument, with
// `error` set).
int parseCommandLine(int argc, char** argv, RunOptions& options, std::string& error);

}  // namespace engine

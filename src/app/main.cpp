// knockout: the game's command line. Window mode by default; --headless for tests, bots, benchmarks.
#include <iostream>

#include "engine/device/CommandLine.h"
#include "engine/device/Runner.h"

int main(int argc, char** argv) {
    engine::RunOptions options;
    std::string error;
    const int parsed = engine::parseCommandLine(argc, argv, options, error);
    if (parsed >= 0) {
        if (!error.empty()) std::cerr << "error: " << error << "\n";
        return parsed;
    }
    return engine::Runner::run(options);
}

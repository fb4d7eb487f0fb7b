// knockout: the game's command line. Window mode by default; --headless for tests, bots, benchmarks.
#include <csignal>
#include <iostream>

#include "app/StartupNotice.h"
#include "engine/device/CommandLine.h"
#include "engine/device/Runner.h"

int main(int argc, char** argv) {
    // A file-size limit makes writes fail (the store keeps the change for later) instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    engine::RunOptions options;
    std::string error;
    const int parsed = engine::parseCommandLine(argc, argv, options, error);
    if (parsed >= 0) {
        if (!error.empty()) std::cerr << "error: " << error << "\n";
        return parsed;
    }
    if (const int code = app::checkDataFolder(options); code >= 0) return code;
    return engine::Runner::run(options);
}

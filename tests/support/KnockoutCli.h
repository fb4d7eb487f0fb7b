#pragma once
// Runs the built game as a player's shell would and reads what it prints.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"

namespace testing_support {

struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout, and stderr too when asked for
};

// `knockout arguments`, with no sound device; the log is kept only when `withLog` is set.
inline GameRun runKnockout(const std::string& arguments, bool withLog = false) {
    const std::string command = std::string("SDL_AUDIODRIVER=dummy " KNOCKOUT_BINARY_DIR "/knockout ") + arguments +
                                (withLog ? " 2>&1" : " 2>/dev/null");
    GameRun run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return run;
}

// The run's summary: the last line that starts with '{' (it holds nested objects of its own).
inline engine::Json lastJsonLine(const std::string& out) {
    size_t start = out.rfind("\n{");
    start = start == std::string::npos ? (out.rfind('{', 0) == 0 ? 0 : std::string::npos) : start + 1;
    if (start == std::string::npos) return {};
    return engine::Json::parse(out.substr(start, out.find('\n', start) - start), nullptr, false);
}

inline engine::Json runSummary(const std::string& arguments) { return lastJsonLine(runKnockout(arguments).output); }

}  // namespace testing_support

// `knockout --scene Play` on its own: the play scene needs the loading scene's services, so it goes
// through the loading scene and comes back, and the stage starts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "support/TempDir.h"

namespace {

engine::Json runHeadless(const std::string& arguments) {
    const std::string command = std::string(KNOCKOUT_BINARY_DIR "/knockout --headless ") + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    // The summary is the last line that is a JSON object.
    const size_t start = out.rfind("\n{");
    const std::string line = start == std::string::npos ? (out.rfind('{', 0) == 0 ? out : "") : out.substr(start + 1);
    return line.empty() ? engine::Json() : engine::Json::parse(line, nullptr, false);
}

TEST(StartScene, PlayStartedOnItsOwnGoesThroughLoadingAndStartsTheStage) {
    testing_support::TempDir data;
    const engine::Json summary = runHeadless("--scene Play --frames 900 --data-dir " + data.str());
    ASSERT_TRUE(summary.is_object()) << "no summary line";
    EXPECT_EQ(summary["scene"], "Play");
    ASSERT_TRUE(summary["stage"].is_number_integer()) << summary.dump();
    EXPECT_EQ(summary["stage"], 1);
}

}  // namespace

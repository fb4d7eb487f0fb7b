// The headless command line with the bot: ten simulated minutes from an empty data folder print the
// run's figures, the same ones for the same seed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "support/TempDir.h"

namespace {

std::string runKnockout(const std::string& arguments) {
    const std::string command = std::string(KNOCKOUT_BINARY_DIR "/knockout ") + arguments + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    return out;
}

// The summary is the last line that starts with '{' (it holds nested objects of its own).
engine::Json lastJsonLine(const std::string& out) {
    size_t start = out.rfind("\n{");
    start = start == std::string::npos ? (out.rfind('{', 0) == 0 ? 0 : std::string::npos) : start + 1;
    if (start == std::string::npos) return {};
    return engine::Json::parse(out.substr(start, out.find('\n', start) - start), nullptr, false);
}

TEST(CommandLine, AutoplayRunPrintsStageClearedCoinsAndDeathsTheSameForTheSameSeed) {
    engine::Json runs[2];
    for (auto& summary : runs) {
        testing_support::TempDir data;
        summary = lastJsonLine(runKnockout("--headless --autoplay --frames 36000 --seed 3 --data-dir " + data.str()));
        ASSERT_TRUE(summary.is_object()) << "no summary line";
        for (const char* key : {"stage", "stagesCleared", "coins", "deaths"}) ASSERT_TRUE(summary[key].is_number_integer()) << key;
    }
    for (const char* key : {"stage", "stagesCleared", "coins", "deaths"}) EXPECT_EQ(runs[0][key], runs[1][key]) << key;
    EXPECT_EQ(runs[0]["stage"].get<int>(), 1 + runs[0]["stagesCleared"].get<int>()) << "a new player starts at 1";
    EXPECT_GE(runs[0]["stagesCleared"].get<int>(), 3);
    EXPECT_EQ(runs[0]["frames"], 36000);
    std::cerr << runs[0].dump() << "\n";
}

}  // namespace

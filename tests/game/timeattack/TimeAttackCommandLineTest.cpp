// `knockout --mode timeattack` with the bot from an empty data folder: the summary reports the mode
// and the run's outcome, and a finished run's time is on the local games service's board.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/GamesService.h"
#include "support/PlatformServices.h"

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

engine::Json lastJsonLine(const std::string& out) {
    size_t start = out.rfind("\n{");
    start = start == std::string::npos ? (out.rfind('{', 0) == 0 ? 0 : std::string::npos) : start + 1;
    if (start == std::string::npos) return {};
    return engine::Json::parse(out.substr(start, out.find('\n', start) - start), nullptr, false);
}

TEST(TimeAttackCommandLine, TheBotsRunEndsInAResultAndAFinishedTimeIsOnTheBoard) {
    testing_support::PlatformServicesScope services;  // its folder is the run's data folder
    const engine::Json summary =
        lastJsonLine(runKnockout("--headless --autoplay --mode timeattack --frames 9000 --seed 2 --data-dir " + services.dir.str()));
    ASSERT_TRUE(summary.is_object()) << "no summary line";
    std::cerr << summary.dump() << "\n";
    EXPECT_EQ(summary["mode"], "timeattack");
    EXPECT_EQ(summary["stagesCleared"], 0) << "time attack never advances the stored stage";
    ASSERT_TRUE(summary["timeAttackResult"] == "success" || summary["timeAttackResult"] == "fail") << summary["timeAttackResult"];
    if (summary["timeAttackResult"] == "fail") {
        EXPECT_FALSE(summary.contains("timeAttackMs"));
        return;
    }
    ASSERT_TRUE(summary["timeAttackMs"].is_number_integer());
    const int64_t ms = summary["timeAttackMs"].get<int64_t>();
    EXPECT_GT(ms, 2250) << "longer than the count-down at least";
    const auto board = engine::vendor::GamesService::instance().bestScores("board.timeattack", 10);
    EXPECT_NE(std::find(board.begin(), board.end(), ms), board.end()) << "the posted time is stored";
}

}  // namespace

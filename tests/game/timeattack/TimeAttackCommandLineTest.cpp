// `knockout --mode timeattack` with the bot from an empty data folder: the summary reports the mode
// and the run's outcome, and a finished run's time is on the local games service's board.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "support/KnockoutCli.h"
#include "engine/storage/Paths.h"
#include "engine/vendor/GamesService.h"
#include "support/PlatformServices.h"

namespace {

TEST(TimeAttackCommandLine, TheBotsRunEndsInAResultAndAFinishedTimeIsOnTheBoard) {
    testing_support::PlatformServicesScope services;  // its folder is the run's data folder
    const engine::Json summary =
        testing_support::runSummary(("--headless --autoplay --mode timeattack --frames 9000 --seed 2 --data-dir " + services.dir.str()));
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

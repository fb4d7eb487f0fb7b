// The headless command line with the bot: ten simulated minutes from an empty data folder print the
// run's figures, the same ones for the same seed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "support/KnockoutCli.h"
#include "support/TempDir.h"

namespace {

TEST(CommandLine, AutoplayRunPrintsStageClearedCoinsAndDeathsTheSameForTheSameSeed) {
    engine::Json runs[2];
    for (auto& summary : runs) {
        testing_support::TempDir data;
        summary = testing_support::runSummary(("--headless --autoplay --frames 36000 --seed 3 --data-dir " + data.str()));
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

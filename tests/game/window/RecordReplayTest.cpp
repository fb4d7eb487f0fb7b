// A window session recorded with --record replays headless to the same end: the bot plays in a
// real window (Xvfb) while its touches are written down, and the headless run of that file alone
// finishes with the same summary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/scene/Registry.h"
#include "support/KnockoutCli.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

TEST(RecordReplay, ARecordedWindowSessionReplaysHeadlessToTheSameSummary) {
    testing_support::VirtualDisplay display;
    if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
    testing_support::TempDir dir;
    const std::string script = dir.file("session.json");
    const engine::Json recorded = testing_support::runSummary("--record " + script + " --autoplay --frames 600 --seed 9 --width 540 --height 960 --data-dir " +
                                      dir.file("window"));
    if (!recorded.is_object()) GTEST_SKIP() << "no window could be made";
    std::ifstream in(script);
    const engine::Json file = engine::Json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["seed"], 9);
    ASSERT_GT(file["touches"].size(), 20u) << "the bot's touches are in the file";

    const engine::Json replayed = testing_support::runSummary("--headless --script " + script + " --frames 600 --data-dir " + dir.file("replay"));
    ASSERT_TRUE(replayed.is_object());
    for (const char* key : {"frames", "seed", "scene", "stage", "coins", "deaths", "stagesCleared", "simSeconds"})
        EXPECT_EQ(replayed[key], recorded[key]) << key << "\nwindow: " << recorded.dump() << "\nreplay: " << replayed.dump();
}

}  // namespace

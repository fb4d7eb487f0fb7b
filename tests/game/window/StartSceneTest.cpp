// `knockout --scene Play` on its own: the play scene needs the loading scene's services, so it goes
// through the loading scene and comes back, and the stage starts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/scene/Registry.h"
#include "support/KnockoutCli.h"
#include "support/TempDir.h"

namespace {

TEST(StartScene, PlayStartedOnItsOwnGoesThroughLoadingAndStartsTheStage) {
    testing_support::TempDir data;
    const engine::Json summary = testing_support::runSummary("--headless --scene Play --frames 900 --data-dir " + data.str());
    ASSERT_TRUE(summary.is_object()) << "no summary line";
    EXPECT_EQ(summary["scene"], "Play");
    ASSERT_TRUE(summary["stage"].is_number_integer()) << summary.dump();
    EXPECT_EQ(summary["stage"], 1);
}

}  // namespace

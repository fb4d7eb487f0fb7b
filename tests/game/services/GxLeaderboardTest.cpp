/*
 * Checks that scores reach the simulated games service only for a signed-in player and a known
 * board name. A test logs in, runs frames until the answer arrives, then posts by board name,
 * which the component turns into the service's board id. Posts also complete in later frames, so
 * results are read from the service after running some. Anything posted without a sign-in is
 * dropped, not kept for later.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/vendor/GamesService.h"
#include "services/GxLeaderboard.h"
#include "services/TrackingManager.h"
#include "support/PlatformServices.h"

using namespace engine;
using game::GxLeaderboard;

namespace {

struct GxLeaderboardTest : ::testing::Test {
    void SetUp() override {
        GxLeaderboard::instance.reset();
        board = scene.createObject("Leaderboard")->addComponent<GxLeaderboard>();
    }
    void TearDown() override { GxLeaderboard::instance.reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.frame(1.0 / 60);
    }
    vendor::GamesService& games() { return vendor::GamesService::instance(); }
    // Gives -1 for a board that has received no post, so a test can tell it from a posted score.
    int64_t best(const std::string& id) {
        for (const auto& b : games().boards())
            if (b.boardId == id) return b.best;
        return -1;
    }

    testing_support::PlatformServicesScope services;
    Scene scene;
    GxLeaderboard* board = nullptr;
};

TEST_F(GxLeaderboardTest, NothingIsPostedOrShownBeforeSignIn) {
    board->scoreUpdate("level", 3);
    board->showLeaderboard();
    frames(2);
    EXPECT_TRUE(games().boards().empty());
    EXPECT_EQ(games().screenOpenCount(), 0u);
    EXPECT_FALSE(board->isAuthenicated());
}

// The lower score 5 is posted as well, as the three success lines show. Keeping the best, 12, is
// left to the service and not decided before posting.
TEST_F(GxLeaderboardTest, SignedInScoresArePostedAsTheyAre) {
    LogCapture log;
    board->login();
    frames(2);
    ASSERT_TRUE(board->isAuthenicated());
    EXPECT_TRUE(log.contains("Login Success"));
    board->login();
    EXPECT_EQ(games().signInAttempts(), 1u) << "an already signed-in player starts no second sign-in";

    board->scoreUpdate("level", 12);
    board->scoreUpdate("level", 5);
    board->scoreUpdate("timeattack", 61230);
    frames(2);
    EXPECT_EQ(log.count("Update Score Success"), 3u);
    EXPECT_EQ(best("board.level"), 12);
    EXPECT_EQ(games().recentPosts(1)[0].score, 61230);
    board->showLeaderboard();
    EXPECT_EQ(games().screenOpenCount(), 1u);
}

TEST_F(GxLeaderboardTest, AnUnknownBoardNameIsLoggedAndPostsNothing) {
    board->login();
    frames(2);
    LogCapture log;
    board->scoreUpdate("levels", 4);
    frames(2);
    EXPECT_TRUE(log.contains("no board is named 'levels'"));
    EXPECT_FALSE(log.contains("Update Score"));
    EXPECT_TRUE(games().boards().empty());
}

// Names are matched exactly, including case, and the search ends at the first match. The second
// board must stay without any post.
TEST_F(GxLeaderboardTest, TheFirstOfTwoBoardsWithOneNameIsUsed) {
    board->leaderboards = {{"attack", "", "first.id"}, {"attack", "", "second.id"}};
    EXPECT_EQ(board->getBoard("attack")->getID(), "first.id");
    EXPECT_EQ(board->getBoard("Attack"), nullptr);
    board->login();
    frames(2);
    board->scoreUpdate("attack", 8);
    frames(2);
    EXPECT_EQ(best("first.id"), 8);
    EXPECT_EQ(best("second.id"), -1);
}

// Posting after a failed login must not start a new attempt by itself, so the attempt count stays
// at 1.
TEST_F(GxLeaderboardTest, AFailedSignInDropsPostsAndIsNotRetried) {
    Settings::set("games-signin", "fail");
    LogCapture log;
    board->login();
    frames(2);
    EXPECT_TRUE(log.contains("Login Fail"));
    board->scoreUpdate("level", 2);
    frames(2);
    EXPECT_TRUE(games().boards().empty());
    EXPECT_EQ(games().signInAttempts(), 1u);
    // The install-tracking hooks reach no service: no new sign-in, no post, no log line.
    const size_t lines = log.lines().size();
    game::TrackingManager::register_();
    game::TrackingManager::request();
    frames(2);
    EXPECT_EQ(games().signInAttempts(), 1u);
    EXPECT_TRUE(games().boards().empty());
    EXPECT_EQ(log.lines().size(), lines);
}

}  // namespace

// The local platform screens as a window shows them (the presenter, here without drawing): the
// rewarded-video stand-in speaks the game's language, counts down on a ring and a bar, and offers its
// close button only at the end, which the autoplay bot taps as a player would; the ranking screen
// shows each board's stored best scores, the player's rank and a tab per board.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/vendor/GamesService.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "flow/AutoPlayer.h"
#include "game/cycle/CycleFixture.h"
#include "services/GxLeaderboard.h"

namespace {

using namespace cycle_test;
using engine::vendor::GamesService;
using engine::vendor::VideoOverlay;
using engine::vendor::VideoPresenter;

std::string textUnder(GameObject* root, const std::string& path) {
    GameObject* o = root ? root->findChild(path) : nullptr;
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->getText() : "<none>";
}

class PlatformScreensTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        writeArchives({1});
        createServices();
        loadPlay();
        stepSeconds(1);
        presenter = &scene.system<VideoPresenter>();
    }
    // The language override and the video overlay live outside the scene, so they are put back
    // here even when a test stops early at a failed ASSERT. Otherwise the next test could start in
    // Korean or with a video still playing.
    void TearDown() override {
        Device::setLanguageOverride("");
        VideoOverlay::instance().reset();
        CycleTest::TearDown();
    }
    // Looks only at root objects, so it finds a whole platform screen by its object name and gives
    // nullptr while that screen is not up.
    GameObject* screen(const char* name) {
        for (GameObject* o : scene.roots())
            if (o->name == name) return o;
        return nullptr;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The three steps give
    // the scene time to handle the touch before the caller checks its effect.
    void tap(RectTransform* rt) {
        ASSERT_TRUE(rt && rt->gameObject()->activeInHierarchy());
        finger.tap(rt->worldCenter());
        step(3);
    }
    // Frames alone (the scene's vendor pump advances the video once per frame).
    void frames(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just below a whole number
        // does not lose one: 1.2 seconds gives 72 frames and 2.0 / 60 gives 2.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) scene.frame(1.0 / 60.0);
    }
    VideoPresenter* presenter = nullptr;
    VirtualFinger finger{scene.system<InputSystem>(), 4};
};

TEST_F(PlatformScreensTest, TheVideoCountsDownInKoreanAndClosesOnlyAtTheEnd) {
    Device::setLanguageOverride("ko");
    int finished = 0;
    bool completed = false;
    // The callback counts its calls as well as keeping the result, so a video that reported its
    // end twice would fail the check for exactly 1.
    ASSERT_TRUE(VideoOverlay::instance().play("reward_revive", 2.0, [&](bool c) {
        ++finished;
        completed = c;
    }));
    frames(2.0 / 60);
    GameObject* video = screen("PlatformVideo");
    ASSERT_TRUE(video);
    EXPECT_EQ(textUnder(video, "Title"), "보상형 광고");
    EXPECT_EQ(textUnder(video, "Caption"), "영상이 끝나면 보상을 받습니다");
    EXPECT_EQ(textUnder(video, "Ring/Seconds"), "2");
    EXPECT_FALSE(presenter->videoCloseButton()->gameObject()->activeSelf()) << "no close button before the end";
    const float early = video->findChild("Progress/Fill")->getComponent<Image>()->fillAmount;
    // The tap is only queued here; the frames that follow play it out, and finished must still be
    // 0 after them.
    finger.tap(Vector2(270, 100));  // a tap where the button will be does nothing yet
    frames(1.2);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(textUnder(video, "Ring/Seconds"), "1");
    // 1.2 of the 2 seconds is about 0.6 of the bar, so asking for growth of 0.3 leaves plenty of
    // slack.
    EXPECT_GT(video->findChild("Progress/Fill")->getComponent<Image>()->fillAmount, early + 0.3f);
    // About 2.23 seconds have now run, past the video's 2, yet the callback must wait for the
    // button.
    frames(1);
    EXPECT_EQ(finished, 0) << "in a window the video waits for its close button";
    EXPECT_EQ(textUnder(video, "Caption"), "보상 획득!");
    RectTransform* close = presenter->videoCloseButton();
    ASSERT_TRUE(close && close->gameObject()->activeInHierarchy());
    EXPECT_EQ(textUnder(close->gameObject(), "Caption"), "닫기");
    tap(close);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(VideoOverlay::instance().active());
}

TEST_F(PlatformScreensTest, TheBotClosesTheVideoInAWindowThroughATouch) {
    AutoPlayer& bot = scene.system<AutoPlayer>();
    bool completed = false;
    ASSERT_TRUE(VideoOverlay::instance().play("reward_xten", 1.0, [&](bool c) { completed = c; }));
    // The limit of 300 steps turns a stuck bot into a failure that prints its activity, not an
    // endless loop.
    for (int i = 0; i < 300 && VideoOverlay::instance().active(); ++i) step();
    EXPECT_FALSE(VideoOverlay::instance().active()) << "the bot sat on the video: " << bot.activity();
    EXPECT_TRUE(completed);
}

TEST_F(PlatformScreensTest, TheRankingShowsEachBoardsBestScoresTheRankAndTabs) {
    Device::setLanguageOverride("ko");
    GxLeaderboard* board = GxLeaderboard::instance.get();
    ASSERT_TRUE(board);
    board->login();
    // Login may take several steps to finish, so it is polled, for at most 120 steps.
    for (int i = 0; i < 120 && !board->isAuthenicated(); ++i) step();
    ASSERT_TRUE(board->isAuthenicated());
    // The level scores go in unsorted (12, 30, 7) so that the expected order 30, 12, 7 proves the
    // board sorts them. The single attack score gives the second tab something to show.
    for (auto [id, score] : {std::pair<const char*, int>{"level", 12}, {"level", 30}, {"level", 7}, {"attack", 5}})
        board->scoreUpdate(id, score);
    step(10);
    GamesService::instance().showLeaderboardUI("board.level");
    step(2);
    GameObject* ranking = screen("PlatformLeaderboard");
    ASSERT_TRUE(ranking);
    EXPECT_EQ(textUnder(ranking, "Title"), "랭킹");
    EXPECT_EQ(presenter->shownBoard(), "board.level");
    const std::vector<std::string> lines = presenter->boardLines();
    // There are three entries, not one per score: the best score, the rank, and the whole list as
    // one string with line breaks.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "최고 기록  30");
    EXPECT_EQ(lines[1], "내 순위  #1");
    EXPECT_EQ(lines[2], "1.   30\n2.   12\n3.   7\n");
    const std::vector<RectTransform*> tabs = presenter->boardTabs();
    ASSERT_EQ(tabs.size(), 2u) << "a tab per board with scores";
    EXPECT_EQ(textUnder(tabs[1]->gameObject(), "Caption"), "스테이지");
    // The first tab is the attack board although the level scores were sent first, so the tabs do
    // not follow the order of sending.
    tap(tabs[0]);
    EXPECT_EQ(presenter->shownBoard(), "board.attack");
    EXPECT_EQ(presenter->boardLines().front(), "최고 기록  5");
    tap(presenter->boardCloseButton());
    EXPECT_FALSE(GamesService::instance().screenOpen());
    // The service reports the screen closed first; one more step is run before its root object is
    // expected to be gone.
    step();
    EXPECT_FALSE(screen("PlatformLeaderboard"));
}

}  // namespace

// The time-attack screen in the real play scene: count-down with the fighter held, the timer in
// scaled game time, the result window and its buttons, the post to the "timeattack" board.
#include "game/cycle/CycleFixture.h"

#include "engine/animation/Animator.h"
#include "engine/device/Runner.h"
#include "engine/scene/GameObject.h"
#include "engine/vendor/GamesService.h"
#include "engine/widgets/Button.h"
#include "services/GxLeaderboard.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUI.h"

namespace cycle_test {
namespace {

using engine::vendor::GamesService;

// Language and platform are fixed for each test because the panel's texts depend on the one and
// the unit of a posted score on the other.
class TimeAttackTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        Device::setLanguageOverride("en");
        Device::setPlatform(RuntimePlatform::LinuxDesktop);
    }
    void TearDown() override {
        Device::setLanguageOverride("");
        Device::setPlatform(RuntimePlatform::LinuxDesktop);
        CycleTest::TearDown();
    }

    // The play scene in time-attack mode, signed in to the games service.
    void startTimeAttack(const std::vector<int>& stages = {1}) {
        // The order matters: the leaderboard instance is used right after createServices(), and
        // the mode has to be set before the play scene opens, since it decides whether the
        // time-attack panel appears.
        writeArchives(stages);
        createServices();
        GxLeaderboard::instance->login();
        PlayData::gameMode = PlayData::GameMode::TimeAttack;
        openPlay();
        ASSERT_TRUE(GxLeaderboard::instance->isAuthenicated());
    }
    // Loads the play scene and steps to the frame in which the time-attack panel opens.
    void openPlay() {
        reloadPlay();
        // UIManager::instance is tested first because ui() cannot be used until the scene has
        // built it. The loop gives up after 30 frames, and the assertion below then reports the
        // failure.
        for (int i = 0; i < 30 && !(UIManager::instance && ui().panelUI->panelTimeAttack->activeSelf()); ++i) step();
        ASSERT_TRUE(ui().panelUI->panelTimeAttack->activeSelf());
        openedAt = scene.clock().time;
    }
    // Scene time of the frame in which the panel was first seen active. The count-down's times are
    // measured from it.
    double openedAt = 0;
    // A fresh play scene: the first one built at once, later ones replacing it as the game does.
    void reloadPlay() {
        if (!GameManager::instance) {
            ASSERT_TRUE(scene.loadSceneNow("Play"));
            return;
        }
        scene.loadScene("Play");
        step();
    }
    PanelTimeAttack& panel() { return *ui().panelUI->panelTimeAttack->getComponent<PanelTimeAttack>(); }
    bool shown(const Ref<Text>& t) { return t && t->gameObject()->activeInHierarchy(); }
    bool resultShown() { return panel().resultMenu->activeInHierarchy(); }
    void untilGo() {
        // Steps at most four seconds of frames, so a count-down that never ends fails the
        // assertion instead of hanging the test.
        for (int i = 0; i < 60 * 4 && !panel().isGo; ++i) step();
        ASSERT_TRUE(panel().isGo);
    }
    // Lets the timer show `seconds` exactly: one frame at time scale 0 redraws it without adding.
    void showTime(double seconds) {
        panel().curTime = seconds;
        scene.clock().timeScale = 0;
        step();
        // With the scale back at 1, the next step counts again. A test that needs the exact value
        // must end the run before stepping: 83.456 would otherwise become about 83.473 after one
        // frame.
        scene.clock().timeScale = 1;
    }
    std::vector<int64_t> timeBoard() {
        // Scores posted earlier are handed on by the pump, so the board is read after it.
        services->pump(0);
        return GamesService::instance().bestScores("board.timeattack", 10);
    }
    // Taps a button's centre with a finger, as a player would.
    void press(const Ref<Text>& label) {
        // The label is a child of its button, so the tap aims at the centre of the parent's
        // rectangle, not of the text.
        auto* rt = label->gameObject()->parent()->getComponent<RectTransform>();
        VirtualFinger finger(scene.system<InputSystem>(), 3);
        finger.tap(rt->worldCenter());
        step(2);
    }
};

// The shown time and the score round differently. The expected texts fit rounding to milliseconds
// and then cutting to hundredths: 59.9996 s becomes 60000 ms and reads 01:00:00, while 599.999 s
// stays 09:59:99. Scores are cut straight away, so 59.9996 s gives 59999 ms, or 5999 hundredths on
// iPhone. Whole hours are dropped from the text: 3661.2 s is 61 minutes and 1.2 s, and reads
// 01:01:20.
TEST(TimeAttackFormat, MinutesSecondsHundredthsAndScoresByPlatform) {
    struct Case {
        double seconds;
        const char* shown;
        int64_t ms;
        int64_t hundredths;
    };
    for (const Case& c : {Case{83.456, "01:23:45", 83456, 8345}, Case{3661.2, "01:01:20", 3661200, 366120},
                          Case{0, "00:00:00", 0, 0}, Case{59.9996, "01:00:00", 59999, 5999},
                          Case{0.0099, "00:00:01", 9, 0}, Case{599.999, "09:59:99", 599999, 59999}}) {
        EXPECT_EQ(PanelTimeAttack::formatTime(c.seconds), c.shown) << c.seconds;
        EXPECT_EQ(PanelTimeAttack::score(c.seconds, RuntimePlatform::Android), c.ms) << c.seconds;
        EXPECT_EQ(PanelTimeAttack::score(c.seconds, RuntimePlatform::LinuxDesktop), c.ms) << c.seconds;
        EXPECT_EQ(PanelTimeAttack::score(c.seconds, RuntimePlatform::IPhone), c.hundredths) << c.seconds;
    }
}

// A minute of frames at 60 per second reads a minute: the sum of float steps must not drift.
TEST(TimeAttackTimer, AMinuteOfFramesReadsOneMinute) {
    Scene scene;
    GameObject* root = scene.createObject("TimeAttack");
    auto* panel = root->addComponent<PanelTimeAttack>();
    panel->textTime = root->addComponent<Text>();
    // Setting isGo by hand skips the count-down, so the timer adds from the very first frame and
    // 3600 frames make the full minute.
    panel->isGo = true;
    for (int i = 0; i < 3600; ++i) scene.frame(1.0 / 60.0);
    // The tolerance stays within what the text rounds away: 59.9999 s still reads 01:00:00.
    EXPECT_NEAR(panel->curTime, 60.0, 1e-4);
    EXPECT_EQ(panel->textTime->getText(), "01:00:00");
}

TEST_F(TimeAttackTest, CountDownHoldsTheFighterUntilGoAndTheTimerStartsWithIt) {
    startTimeAttack();
    PanelTimeAttack& p = panel();
    ASSERT_TRUE(p.gameObject()->activeInHierarchy());
    EXPECT_FALSE(resultShown());
    EXPECT_TRUE(shown(p.textCount));
    EXPECT_EQ(p.textTime->getText(), "00:00:00");
    EXPECT_EQ(p.textRe->getText(), "RESTART");
    EXPECT_EQ(p.textLevelMode->getText(), "LEVEL MODE");
    EXPECT_EQ(p.textLeaderboard->getText(), "RANKING");

    // A finger keeps pressing and dragging all through the count-down.
    VirtualFinger finger(scene.system<InputSystem>(), 4);
    const Vector2 origin(Screen::width() * 0.5f, Screen::height() * 0.35f);
    const Vector3 start = player().transform().position();
    const double opened = openedAt;
    std::map<std::string, double> firstSeen;
    int frame = 0;
    int vibrations = Device::vibrationCount();
    // The gesture repeats every three frames as press, drag and release, so every phase of a touch
    // meets the locked fighter many times before the count-down ends.
    while (!p.isGo && frame < 60 * 4) {
        switch (frame++ % 3) {
            case 0: finger.press(origin); break;
            case 1: finger.moveTo(origin + Vector2(0, 60)); break;
            default: finger.release(); break;
        }
        step();
        // Only the first sighting of each text is kept, as seconds since the panel opened. That
        // gives the moment at which the text changed.
        if (shown(p.textCount) && !firstSeen.count(p.textCount->getText())) firstSeen[p.textCount->getText()] = scene.clock().time - opened;
        // Movement must be unlocked in the very frame in which isGo turns true, neither earlier
        // nor later.
        EXPECT_EQ(player().moveEnable, p.isGo) << "frame " << frame;
        if (!p.isGo) {
            EXPECT_LT(glm::length(player().transform().position() - start), 1e-2) << "frame " << frame;
            EXPECT_EQ(p.curTime, 0.0);
        }
    }
    ASSERT_TRUE(p.isGo);
    const double go = scene.clock().time - opened;
    // The tolerance is one and a half frames, 0.025 s. GO appears at 2.0 s and stays for a quarter
    // of a second before the run begins.
    EXPECT_NEAR(go, 2.25, 1.5 / 60);
    EXPECT_EQ(p.curTime, 0.0) << "the timer starts in this frame";
    EXPECT_FALSE(shown(p.textCount));
    for (const auto& [text, at] : std::map<std::string, double>{{"3", 0.5}, {"2", 1.0}, {"1", 1.5}, {"GO", 2.0}})
        EXPECT_NEAR(firstSeen[text], at, 1.5 / 60) << text;
    // Four vibrations match the four texts 3, 2, 1 and GO.
    EXPECT_EQ(Device::vibrationCount() - vibrations, 4);

    // From this frame on the same gesture runs the fighter, and the timer counts.
    if (finger.down()) finger.release();
    // The loop can end in any phase of the gesture. A finger still down is lifted, and this frame
    // lets the release arrive before the new press.
    step();
    finger.press(origin);
    step();
    for (int i = 0; i < 30; ++i) {
        finger.moveTo(origin + Vector2(0, 60 + (i % 2)));
        step();
    }
    EXPECT_GT(glm::length(player().transform().position() - start), 0.5);
    // One frame after the release, one after the press and 30 while dragging make 32 frames. 32 /
    // 60 is 0.533 s, which reads 00:00:53.
    EXPECT_NEAR(p.curTime, 32.0 / 60, 1e-4);
    EXPECT_EQ(p.textTime->getText(), "00:00:53");
}

TEST_F(TimeAttackTest, TimeScaleZeroStopsTheTimerAndItResumesWithTheGame) {
    startTimeAttack();
    untilGo();
    step(30);
    const double before = panel().curTime;
    const std::string text = panel().textTime->getText();
    scene.clock().timeScale = 0;
    step(45);
    // Exact equality is right here, because a frame at scale 0 adds nothing at all.
    EXPECT_EQ(panel().curTime, before);
    EXPECT_EQ(panel().textTime->getText(), text);
    scene.clock().timeScale = 1;
    step(30);
    EXPECT_NEAR(panel().curTime, before + 0.5, 1e-4);
    scene.clock().timeScale = 0.5f;  // slow motion slows it
    step(60);
    // Sixty frames at half speed add 0.5 s, on top of the 0.5 s from the 30 frames at full speed.
    EXPECT_NEAR(panel().curTime, before + 1.0, 1e-4);
}

TEST_F(TimeAttackTest, FinishShowsTheTimePostsItAndTheRankingListsTheBoard) {
    startTimeAttack();
    untilGo();
    showTime(83.456);
    ASSERT_EQ(panel().textTime->getText(), "01:23:45");
    // No frame is stepped between showTime() and this call, so the run ends on exactly 83.456 s.
    // That lets the final time, the posted score and the summary be compared without tolerance.
    gm().stageFinish();  // the fighter reached the flag
    step(30);
    PanelTimeAttack& p = panel();
    EXPECT_FALSE(p.isGo);
    EXPECT_TRUE(resultShown());
    EXPECT_EQ(p.textResult->getText(), "SUCCESS!");
    EXPECT_EQ(p.textFinalTime->getText(), "01:23:45");
    // The result line serves two purposes: the final time is set at size 120, the longer hint
    // after a failure at 42.
    EXPECT_FLOAT_EQ(p.textFinalTime->fontSize, 120);
    EXPECT_FALSE(shown(p.textTime));
    EXPECT_EQ(p.resultMenu->getComponent<Animator>()->currentStateName(), "Base Layer.Scale");
    EXPECT_EQ(p.textFinalTime->gameObject()->getComponent<Animator>()->currentStateName(), "Base Layer.PingPong");
    EXPECT_EQ(p.curTime, 83.456) << "stopped";
    // On the desktop platform the score is in milliseconds, so 83.456 s is stored as 83456.
    EXPECT_EQ(timeBoard(), std::vector<int64_t>{83456});
    EXPECT_EQ(RunSummary::fields()["timeAttackResult"], "success");
    EXPECT_EQ(RunSummary::fields()["timeAttackMs"], 83456);
    EXPECT_EQ(RunSummary::fields()["mode"], "timeattack");

    // The ranking button opens the service's screen on that board, fastest first.
    for (int64_t other : {90000, 61000}) GxLeaderboard::instance->scoreUpdate("timeattack", other);
    // This score goes to another board. As the smallest number it would head the list if the
    // boards were mixed up.
    GxLeaderboard::instance->scoreUpdate("level", 5);
    services->pump(0);
    press(p.textLeaderboard);
    GamesService& games = GamesService::instance();
    ASSERT_TRUE(games.screenOpen());
    EXPECT_EQ(games.screenBoard(), "board.timeattack");
    EXPECT_EQ(games.screenLines(), (std::vector<std::string>{"Leaderboard board.timeattack", "1. 61000", "2. 83456", "3. 90000"}));
}

TEST_F(TimeAttackTest, ResultTextsFollowTheSystemLanguage) {
    struct Case {
        const char* lang;
        bool success;
        const char* title;
        const char* line;  // the final time or the hint
        const char* restart;
        const char* levelMode;
        const char* ranking;
    };
    // Korean is checked for both outcomes. French has no texts of its own here and must fall back
    // to the English ones.
    for (const Case& c : {Case{"ko", false, "실패!", "공격력을 업그레이드하고 다시 도전해보세요!", "재도전", "스테이지", "순위표"},
                          Case{"ko", true, "성공!", "00:12:34", "재도전", "스테이지", "순위표"},
                          Case{"fr", false, "FAIL!", "Upgrade your attack power and challenge again!", "RESTART", "LEVEL MODE", "RANKING"}}) {
        SCOPED_TRACE(std::string(c.lang) + (c.success ? " success" : " fail"));
        Device::setLanguageOverride(c.lang);
        PlayData::gameMode = PlayData::GameMode::TimeAttack;
        // The first pass also needs archives, services and login; later passes only reload the
        // scene. The language is set before either, so the panel opens with it.
        if (!GameManager::instance) startTimeAttack();
        else openPlay();
        untilGo();
        showTime(12.345);
        // The window is opened directly, without a finish or a death, because only its texts
        // matter here. The 12.345 s set just before is cut to 00:12:34 on success, and the hint
        // takes its place on failure.
        panel().showResult(c.success);
        EXPECT_EQ(panel().textResult->getText(), c.title);
        EXPECT_EQ(panel().textFinalTime->getText(), c.line);
        EXPECT_EQ(panel().textRe->getText(), c.restart);
        EXPECT_EQ(panel().textLevelMode->getText(), c.levelMode);
        EXPECT_EQ(panel().textLeaderboard->getText(), c.ranking);
    }
}

TEST_F(TimeAttackTest, DeathStopsTheTimerKeepsItsTextAndPostsNothing) {
    startTimeAttack();
    untilGo();
    step(60);
    player().setHP(0);
    gm().OnPlayerDead();
    // The text is taken before any further frame. The 60 frames that follow would add a second to
    // it if the timer were still running.
    const std::string atDeath = panel().textTime->getText();
    step(60);
    PanelTimeAttack& p = panel();
    EXPECT_FALSE(p.isGo);
    EXPECT_TRUE(resultShown());
    // After a death the running time stays visible, unlike after a finish, because the result line
    // shows the hint instead of the time.
    EXPECT_TRUE(shown(p.textTime));
    EXPECT_EQ(p.textTime->getText(), atDeath);
    EXPECT_EQ(atDeath, "00:01:00");
    EXPECT_EQ(p.textResult->getText(), "FAIL!");
    EXPECT_EQ(p.textFinalTime->getText(), "Upgrade your attack power and challenge again!");
    EXPECT_FLOAT_EQ(p.textFinalTime->fontSize, 42);
    EXPECT_TRUE(timeBoard().empty());
    EXPECT_EQ(RunSummary::fields()["timeAttackResult"], "fail");
    // A failed run reports its outcome but no time, so a reader of the summary must not expect the
    // field.
    EXPECT_FALSE(RunSummary::fields().contains("timeAttackMs"));
    EXPECT_TRUE(RunSummary::fields()["timeAttackRuns"].is_number_integer());
    // The time-attack result takes the place of the usual death panel, which must stay closed.
    EXPECT_FALSE(ui().panelDead->gameObject()->activeSelf());
}

TEST_F(TimeAttackTest, RestartRunsTheModeAgainAndLevelModeLoadsTheStoredStage) {
    // The stored values are written before startTimeAttack() creates the services, and stage 42
    // gets an archive so that level mode can load it later.
    Prefs::setString("firstinit", "ok");
    Prefs::setInt("stage", 42);
    startTimeAttack({1, 42});
    untilGo();
    step(30);
    // The flag is raised by hand so that the check after the tap shows the button clearing it.
    PlayData::isRandomWeapon = true;
    gm().OnPlayerDead();
    step(30);  // the window has scaled in
    press(panel().textRe);
    step(3);
    EXPECT_EQ(PlayData::gameMode, PlayData::GameMode::TimeAttack);
    EXPECT_FALSE(PlayData::isRandomWeapon);
    EXPECT_EQ(stageMarker(), "TimeAttackLevel");
    EXPECT_FALSE(resultShown()) << "a new run counts down again";
    // The new scene must begin from its initial state: not started, fighter locked and timer at
    // zero, with nothing kept from the previous run.
    EXPECT_FALSE(panel().isGo);
    EXPECT_FALSE(player().moveEnable);
    EXPECT_EQ(panel().curTime, 0.0);

    untilGo();
    gm().stageFinish();
    step(30);
    PlayData::isRandomWeapon = true;
    press(panel().textLevelMode);
    step(3);
    EXPECT_EQ(PlayData::gameMode, PlayData::GameMode::Stage);
    EXPECT_FALSE(PlayData::isRandomWeapon);
    EXPECT_EQ(stageMarker(), "Stage42");
    // Two time-attack runs, one lost and one finished, must leave the stored stage as it was.
    EXPECT_EQ(DataManager::instance->getStage(), 42);
    EXPECT_FALSE(ui().panelUI->panelTimeAttack->activeSelf());
    EXPECT_TRUE(ui().panelUI->levelInfoRoot->activeSelf());
    EXPECT_EQ(RunSummary::fields()["mode"], "stage");
}

}  // namespace
}  // namespace cycle_test

// Both panels inside the real game: the loading scene, the play scene with its stage archives, the
// game flow's reward wiring and the autoplay bot pressing the panels' buttons with touches.
#include <gtest/gtest.h>

#include <functional>

#include "combat/Player.h"
#include "combat/PlayerWeaponChanger.h"
#include "combat/Stats.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Prefs.h"
#include "engine/widgets/Text.h"
#include "flow/AutoPlayer.h"
#include "flow/BotPanelTactics.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/Stage.h"
#include "support/PlatformServices.h"
#include "ui/PanelDead.h"
#include "ui/PanelUpgrade.h"
#include "ui/UIManager.h"

using namespace engine;
using namespace game;
using State = Character::State;

namespace {

// Runs the game from its loading scene with the bot doing the tapping. A test first stores
// progress and settings, because the game reads them as it starts, then calls startGame() and
// steps frames with run() until something observable happens.
class PlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        Screen::reset();
        Random::seed(4);
        PlayData::resetForNewRun();
    }
    void TearDown() override { PlayData::resetForNewRun(); }

    // A returning player: progress already stored, so the store's first-run defaults leave it.
    void storeProgress(int stage, int coins, int attack = 0, int defense = 0) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stage);
        Prefs::setInt("coin", coins);
        Prefs::setInt("attack", attack);
        Prefs::setInt("defense", defense);
        Prefs::setInt("skin", 0);
        Prefs::setInt("weapon", 0);
    }
    // Steps the scene and then the platform services by the same sixtieth of a second, and reports
    // whether the condition held within the limit. Limits are written as 60 * seconds, so 60 * 30
    // is 1800 frames.
    bool run(int maxFrames, const std::function<bool()>& done) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            scene.frame(1.0 / 60.0);
            testing_support::PlatformServicesScope::pump(1.0 / 60.0);
        }
        return done();
    }
    // From the loading scene to a running stage, the bot tapping through.
    void startGame() {
        ASSERT_TRUE(scene.loadSceneNow("Loading"));
        // Two separate waits, because the scene's name can change before its stage and player are
        // ready.
        ASSERT_TRUE(run(60 * 30, [&] { return scene.sceneName() == "Play"; }));
        ASSERT_TRUE(run(60 * 10, [&] { return stageRunning(); }));
    }
    bool stageRunning() const { return GameManager::instance && GameManager::instance->curStage && Player::instance; }
    // Looked up anew at each call and null while there is no UIManager. A restart replaces the
    // panels, so a pointer kept from before it would be stale.
    static PanelDead* dead() { return UIManager::instance ? UIManager::instance->panelDead.get() : nullptr; }
    static PanelUpgrade* upgrade() { return UIManager::instance ? UIManager::instance->panleUpgrade.get() : nullptr; }
    static bool shown(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    // Kills through the ordinary damage path, so the death has its usual consequences. The power
    // is far above any health used here, defence is ignored, and the player's own protection is
    // switched off first.
    void killPlayer() {
        Damage d;
        d.power = 1.0e8f;
        d.noDefense = true;
        Player::instance->noDamageOn = false;
        Player::instance->takeDamage(d, Vector3(0, 0, 1));
    }

    testing_support::PlatformServicesScope services;  // an empty data folder
    Scene scene;
    // Asking the scene for the system puts the bot into it while the fixture is being built, so it
    // is present in every test here before a scene is loaded. The scene must be declared above it.
    AutoPlayer& bot = scene.system<AutoPlayer>();
};

TEST_F(PlaySceneTest, ThePlaySceneHoldsBothPanelsClosedAndWired) {
    storeProgress(3, 0);
    startGame();
    ASSERT_NE(upgrade(), nullptr);
    ASSERT_NE(dead(), nullptr);
    EXPECT_FALSE(shown(upgrade()));
    EXPECT_FALSE(shown(dead()));
    // Compares with the live singletons, which shows that the references in the scene data
    // resolved to the objects really in play and not to other copies.
    EXPECT_EQ(upgrade()->player.get(), Player::instance.get());
    EXPECT_EQ(dead()->player.get(), Player::instance.get());
    EXPECT_EQ(dead()->panelUp.get(), upgrade());
    EXPECT_EQ(upgrade()->panelUI.get(), UIManager::instance->panelUI.get());
}

TEST_F(PlaySceneTest, TheBotBuysLevelsOnTheUpgradePanelOfStageTwo) {
    storeProgress(2, 1000);
    startGame();
    ASSERT_TRUE(run(60 * 60, [&] { return Prefs::getInt("attack") + Prefs::getInt("defense") >= 6; }))
        << "bought " << Prefs::getInt("attack") << " and " << Prefs::getInt("defense") << ", doing " << bot.activity();
    // 100 + 100 + 150 + 150 + 200 + 200: three levels of each for 900 coins, lower level first.
    EXPECT_EQ(Prefs::getInt("attack"), 3);
    EXPECT_EQ(Prefs::getInt("defense"), 3);
    // The stored level and the fighter's own level are separate values. A purchase has to raise
    // both, or it would count only after the next start.
    EXPECT_EQ(Player::instance->stats->curAttackLevel, 3);
    EXPECT_EQ(Player::instance->stats->curDefenseLevel, 3);
    // The bound is 350: the 100 coins left after spending 900, plus less than 250 earned since.
    EXPECT_LT(Prefs::getInt("coin"), 1000 - 900 + 250) << "only what the stage paid since is left";
}

TEST_F(PlaySceneTest, TheBotTakesARevivePaidByAVideoWhenTheNetworkFills) {
    storeProgress(3, 0);
    startGame();
    // The condition never holds, so this simply lets one second of play pass before the death.
    run(60, [] { return false; });
    // The run summary is shared by the tests in this process and may already count deaths, so only
    // the difference is compared.
    const double deathsBefore = RunSummary::number("deaths");
    Stage* stage = GameManager::instance->curStage.get();
    killPlayer();
    ASSERT_TRUE(run(60 * 5, [&] { return shown(dead()); }));
    // The panel object is already active, but its inner window is not yet, so the bot has nothing
    // to press and must wait.
    EXPECT_EQ(BotPanelTactics::onDefeat(scene).action, BotPanelTactics::Action::Wait) << "the window is still hidden";
    ASSERT_TRUE(run(60 * 20, [&] { return !shown(dead()); })) << "doing " << bot.activity();
    EXPECT_EQ(RunSummary::number("deaths") - deathsBefore, 1);
    EXPECT_EQ(GameManager::instance->curStage.get(), stage) << "revived in the same stage, no reload";
    // The panel closes before the fighter is ready again, so the return to Decision gets its own
    // wait.
    ASSERT_TRUE(run(60 * 5, [&] { return Player::instance->curState == State::Decision; }));
    EXPECT_EQ(Player::instance->stats->curHP, Player::instance->stats->maxHP);
}

TEST_F(PlaySceneTest, WithNoVideoTheBotRestartsAndTheStoredWeaponComesBack) {
    // Set before the services restart and before the game starts, so no video is on offer from the
    // first request on.
    Settings::set("ads", "never");
    services.restartServices();
    storeProgress(3, 0);
    startGame();
    // What the random-weapon offer does: another weapon for this stage only, not stored.
    GameManager::instance->weaponChanger->changeWeapon(5, false);
    PlayData::isRandomWeapon = true;
    ASSERT_EQ(Player::instance->curAttackIndex, 5);
    // This reference turns empty when its player is destroyed. The last wait needs that:
    // stageRunning() alone is already true for the old stage, so only an empty reference shows
    // that the restart took place.
    const Ref<Player> before = Player::instance;
    killPlayer();
    ASSERT_TRUE(run(60 * 5, [&] { return shown(dead()); }));
    // The text says that the ads are used up. Waiting for it proves that the bot tried the video
    // offer before it restarted; dead() is checked each frame because the panel may vanish.
    ASSERT_TRUE(run(60 * 10, [&] { return dead() && dead()->testMsg && dead()->testMsg->getText() == "광고 소진"; }))
        << "doing " << bot.activity();
    ASSERT_TRUE(run(60 * 10, [&] { return !before && stageRunning(); }))
        << "the bot restarts the stage";
    EXPECT_FALSE(PlayData::isRandomWeapon);
    EXPECT_EQ(Player::instance->curAttackIndex, 0) << "the stored weapon";
    EXPECT_EQ(Prefs::getInt("weapon"), 0);
    EXPECT_EQ(Prefs::getInt("stage"), 3) << "a restart does not advance the stage";
    EXPECT_FALSE(shown(dead()));
}

}  // namespace

// The difficulty report's "nobuy" player: coins pile up, no level is bought, and the run's per-stage
// figures count the stage's enemies and the death in it.
TEST_F(PlaySceneTest, TheNobuyBotBuysNothingAndTheStageReportCountsItsDeath) {
    Settings::set("ads", "never");
    Settings::set("botPolicy", "nobuy");
    services.restartServices();
    // The summary outlives a test, and another test plays stage 2 as well, so old figures must go
    // before this run is counted.
    RunSummary::fields().erase("stages");
    storeProgress(2, 1000);
    startGame();
    bool upgradeSeen = false;
    // Waits until the upgrade panel has opened and closed again, so the bot has had its whole
    // chance to buy. The result is not used here; upgradeSeen is checked below.
    run(60 * 40, [&] {
        upgradeSeen = upgradeSeen || shown(upgrade());
        return upgradeSeen && !shown(upgrade());
    });
    // Put back before the checks, because an ASSERT that ends the test early would otherwise leave
    // the policy set for later tests.
    Settings::set("botPolicy", "buy");
    EXPECT_TRUE(upgradeSeen) << "the bot walked through a checkpoint";
    EXPECT_EQ(Prefs::getInt("attack"), 0);
    EXPECT_EQ(Prefs::getInt("defense"), 0);
    EXPECT_GE(Prefs::getInt("coin"), 1000);

    const nlohmann::json& stage = RunSummary::fields()["stages"]["2"];
    Stage* current = GameManager::instance->curStage.get();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(stage.value("enemies", 0), current->totalEnemyCount);
    EXPECT_GT(stage.value("enemyHP", 0.0), 0.0);
    // The default of -1 makes a missing entry fail; with a default of 0 it would look like a
    // correct figure.
    EXPECT_EQ(stage.value("attack", -1), 0);
    EXPECT_EQ(stage.value("deaths", -1), 0);
    killPlayer();
    ASSERT_TRUE(run(60 * 30, [&] { return shown(dead()); }));
    // Read afresh from the summary, since the death has changed the report after the first lookup.
    EXPECT_EQ(RunSummary::fields()["stages"]["2"].value("deaths", 0), 1);
    EXPECT_FALSE(RunSummary::fields()["stages"].contains("3"));
}

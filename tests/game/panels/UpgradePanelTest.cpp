// The upgrade panel through its real layout: prices, buying with coins, levels for videos and their
// hold-back, the effect, sound and leaderboard posts of a level-up, and the other buttons.
#include "PanelsFixture.h"

#include "engine/vendor/GamesService.h"
#include "services/EventConditions.h"

using namespace panels_test;
using engine::Button;

namespace {

// Finds each row's buttons anew by their path in the layout, so these tests depend on the object
// names there. Renaming "Attack/Buy" or "Defense/Ads" breaks them even when the behaviour is
// unchanged.
class UpgradePanelTest : public PanelsTest {
protected:
    Button* button(const std::string& path) { return node(upgrade, path)->getComponent<Button>(); }
    Button* attackBuy() { return button("Attack/Buy"); }
    Button* attackAds() { return button("Attack/Ads"); }
    Button* defenseBuy() { return button("Defense/Buy"); }
    Button* defenseAds() { return button("Defense/Ads"); }
    // Login is answered some frames later, hence the pump before the check. A failing ASSERT here
    // leaves only this helper, and the calling test runs on signed out.
    void signIn() {
        game::GxLeaderboard::instance->login();
        pump(2);
        ASSERT_TRUE(game::GxLeaderboard::instance->isAuthenicated());
    }
    // Returns -1 when no board with this id is listed, a value that cannot be mistaken for a
    // level.
    int64_t best(const std::string& boardId) {
        for (const auto& b : engine::vendor::GamesService::instance().boards())
            if (b.boardId == boardId) return b.best;
        return -1;
    }
};

// With no coins neither row can be bought at the starting price, so each row offers its video in
// place of the buy button.
TEST_F(UpgradePanelTest, ANewPlayerSeesPricesOfOneHundredAndOnlyTheVideoButtons) {
    upgrade->panelOpen();
    pump(1);
    EXPECT_TRUE(shown(upgrade));
    EXPECT_EQ(text(upgrade, "Attack/Cost"), "100");
    EXPECT_EQ(text(upgrade, "Defense/Cost"), "100");
    EXPECT_EQ(text(upgrade, "Attack/Level"), "LV0") << "the level word of the lang table, then the level";
    EXPECT_EQ(text(upgrade, "Defense/Level"), "LV0");
    EXPECT_FALSE(shown(attackBuy()));
    EXPECT_FALSE(shown(defenseBuy()));
    EXPECT_TRUE(clickable(attackAds()));
    EXPECT_TRUE(clickable(defenseAds()));
    EXPECT_FALSE(shown(node(upgrade, "TimeAttack")->getComponent<Button>())) << "hidden at every opening";
    EXPECT_TRUE(shown(node(upgrade, "Skin")->getComponent<Button>()));
    EXPECT_TRUE(shown(node(upgrade, "Weapon")->getComponent<Button>()));
    EXPECT_TRUE(shown(node(upgrade, "Leaderboard")->getComponent<Button>()));
    EXPECT_EQ(text(upgrade, "Attack/Title"), "ATTACK") << "static labels come from the lang table";
    EXPECT_EQ(text(upgrade, "Defense/Ads/Label"), "FREE");

    upgrade->panelClose();
    EXPECT_FALSE(shown(upgrade));
}

// Level 1 costs 100 + 1 * 50 = 150, exactly the coins held. This pins the boundary: a level is
// affordable when the coins equal its price, not only when they exceed it.
TEST_F(UpgradePanelTest, BuyingTheLastAffordableLevelSpendsEveryCoinAndSwitchesToTheVideo) {
    signIn();
    data->setAttack(1);
    data->addCoin(150);
    // The saved level and the fighter's own level are both set to 1, so powerBefore is the power
    // at level 1 and the later comparison measures a single step.
    player->stats->setAttackLevel(1);
    const float powerBefore = player->stats->power;
    upgrade->panelOpen();
    pump(1);
    EXPECT_EQ(text(upgrade, "Attack/Cost"), "150");
    ASSERT_TRUE(clickable(attackBuy()));
    EXPECT_FALSE(shown(attackAds()));
    EXPECT_TRUE(shown(defenseBuy())) << "100 for defense is affordable too";

    tap(attackBuy());
    EXPECT_EQ(data->getCoin(), 0);
    // Read from the stored preferences and not from the data object, to show that the spent coins
    // were also written down.
    EXPECT_EQ(engine::Prefs::getInt("coin"), 0);
    EXPECT_EQ(shownCoin, 0) << "the HUD's coin text follows";
    EXPECT_EQ(data->getAttack(), 2);
    EXPECT_EQ(player->stats->curAttackLevel, 2);
    EXPECT_GT(player->stats->power, powerBefore);
    EXPECT_EQ(text(upgrade, "Attack/Level"), "LV2");
    // The next price follows from the new level: 100 + 2 * 50 = 200. With 0 coins left, both rows
    // must switch to their videos.
    EXPECT_EQ(text(upgrade, "Attack/Cost"), "200");
    EXPECT_FALSE(shown(attackBuy()));
    EXPECT_TRUE(clickable(attackAds()));
    EXPECT_FALSE(shown(defenseBuy())) << "no coins left for defense either";
    EXPECT_TRUE(shown(defenseAds()));

    EXPECT_EQ(objectsNamed("LevelUpFX"), 1u) << "the level-up effect at the fighter";
    EXPECT_EQ(plays("level_up"), 1u);
    // The score post is completed during later frames, so the board is read only after pumping.
    pump(2);
    EXPECT_EQ(best("board.attack"), 2);

    tap(attackAds());  // the row now offers a video; buying is no longer possible
    EXPECT_EQ(data->getCoin(), 0);
}

// 99 coins are one short of the first price. The methods are called directly because the buy
// buttons are hidden at this balance, so the price check inside them is what gets tested.
TEST_F(UpgradePanelTest, BuyingWithTooFewCoinsDoesNothing) {
    data->addCoin(99);
    upgrade->panelOpen();
    upgrade->upgradeAttack();
    upgrade->upgradeDefense();
    EXPECT_EQ(data->getCoin(), 99);
    EXPECT_EQ(data->getAttack(), 0);
    EXPECT_EQ(data->getDefense(), 0);
    EXPECT_EQ(plays("level_up"), 0u);
}

TEST_F(UpgradePanelTest, ADefenseLevelUpRefreshesTheHudHealthBarAtOnce) {
    data->addCoin(100);
    const float hpBefore = player->stats->maxHP;
    // Only the HUD is set to half health. Were the bar left full, the width check at the end would
    // pass even if the level-up never refreshed it.
    hud->setHPBar(player->stats->maxHP, player->stats->maxHP * 0.5f);  // the fighter was hurt
    upgrade->panelOpen();
    pump(1);
    tap(defenseBuy());
    ASSERT_EQ(data->getDefense(), 1);
    EXPECT_EQ(player->stats->curDefenseLevel, 1);
    EXPECT_GT(player->stats->maxHP, hpBefore);
    // The HUD shows whole points, and the cast cuts off any fraction of maxHP.
    EXPECT_EQ(text(hud, "HP"), std::to_string(static_cast<int>(player->stats->maxHP)));
    EXPECT_FLOAT_EQ(node(hud, "HPBar")->getComponent<engine::RectTransform>()->size().x, game::PanelUI::hpBarWidth)
        << "a level-up restores full health";
}

// The hold-back starts with the granted level and covers both rows, whichever of them was used.
// The waits below add up to about 2.5 seconds while it must still hold, and to about 3.1 seconds
// when it must have ended.
TEST_F(UpgradePanelTest, VideoButtonsAreHeldBackForThreeSecondsAfterAGrantedLevel) {
    signIn();
    upgrade->panelOpen();
    pump(1);
    watch(attackAds());
    EXPECT_EQ(data->getAttack(), 1);
    EXPECT_EQ(player->stats->curAttackLevel, 1);
    EXPECT_EQ(data->getCoin(), 0) << "a video level costs nothing";
    EXPECT_EQ(game::GxAnalytics::instance->loadEventCondition().attackAdCount, 1);
    EXPECT_EQ(plays("level_up"), 1u);
    pump(2);
    EXPECT_EQ(best("board.attack"), 1);

    EXPECT_TRUE(shown(attackAds()));
    EXPECT_FALSE(attackAds()->isInteractable());
    EXPECT_FALSE(defenseAds()->isInteractable()) << "both rows are held back";
    // Both rows are pressed during the hold-back, and the following half second of waiting also
    // counts towards the three seconds.
    tap(attackAds());
    tap(defenseAds());
    EXPECT_FALSE(pumpUntil([this] { return videoPlaying(); }, 0.5)) << "a press within the hold-back asks nothing";
    pumpSeconds(2.0);
    EXPECT_FALSE(attackAds()->isInteractable());
    pumpSeconds(0.6);
    EXPECT_TRUE(clickable(attackAds()));
    EXPECT_TRUE(clickable(defenseAds()));

    // A level from the other row starts a fresh hold-back, which again locks the attack row as
    // well.
    watch(defenseAds());
    EXPECT_EQ(data->getDefense(), 1);
    EXPECT_EQ(game::GxAnalytics::instance->loadEventCondition().defenseAdCount, 1);
    EXPECT_FALSE(attackAds()->isInteractable());
}

// Closing stops the routine that would re-enable the buttons, so without a check at opening they
// would stay locked for good. Nothing is pumped between the second opening and the checks, so
// panelOpen itself must release them.
TEST_F(UpgradePanelTest, ReopeningFiveSecondsAfterAGrantedLevelEndsAHoldBackCutShortByClosing) {
    upgrade->panelOpen();
    pump(1);
    watch(defenseAds());
    ASSERT_FALSE(defenseAds()->isInteractable());
    upgrade->panelClose();  // the player walks out: the hold-back routine stops with the panel
    pumpSeconds(5);
    EXPECT_FALSE(defenseAds()->isInteractable()) << "nothing re-enabled them while closed";
    upgrade->panelOpen();
    EXPECT_TRUE(clickable(attackAds()));
    EXPECT_TRUE(clickable(defenseAds()));
}

// The counterpart of the test above: after about one second the three are not over, so closing and
// reopening must not be a shortcut past the hold-back.
TEST_F(UpgradePanelTest, ReopeningWithinThreeSecondsKeepsTheHoldBack) {
    upgrade->panelOpen();
    pump(1);
    watch(attackAds());
    upgrade->panelClose();
    pumpSeconds(1);
    upgrade->panelOpen();
    EXPECT_FALSE(attackAds()->isInteractable());
}

// The price is 100 + 50 * level, so level 7 gives 100 + 350 = 450 and level 1000 gives 50100.
TEST_F(UpgradePanelTest, PricesRiseFiftyALevelWithoutACap) {
    struct Case {
        int level;
        const char* price;
    };
    for (const Case& c : {Case{0, "100"}, Case{1, "150"}, Case{7, "450"}, Case{1000, "50100"}}) {
        data->setAttack(c.level);
        data->setDefense(c.level);
        // Opening the panel again while it is already open must redraw the prices and levels, as
        // nothing else refreshes them in this loop.
        upgrade->panelOpen();
        EXPECT_EQ(text(upgrade, "Attack/Cost"), c.price) << c.level;
        EXPECT_EQ(text(upgrade, "Defense/Cost"), c.price) << c.level;
        EXPECT_EQ(text(upgrade, "Attack/Level"), "LV" + std::to_string(c.level));
    }
    EXPECT_EQ(game::PanelUpgrade::priceOf(1000), 50100);
    // 100 + 50 * 2000000000 does not fit in 32 bits, although the level itself does, so the
    // product has to be computed in 64 bits.
    EXPECT_EQ(game::PanelUpgrade::priceOf(2000000000), 100000000100LL) << "no wrap-around for any stored level";

    // The loop leaves both levels at 1000, so 50100 coins are the exact price. They are added
    // behind the open panel, and updateState is called to bring the buy button back.
    data->addCoin(50100);
    upgrade->updateState();
    EXPECT_TRUE(shown(attackBuy()));
    upgrade->upgradeAttack();
    EXPECT_EQ(data->getAttack(), 1001);
    EXPECT_EQ(data->getCoin(), 0);
}

// Unlike a level from a video, this one leaves the video counter at 0 and the video buttons
// usable, yet it still reaches the save data, the fighter and the board.
TEST_F(UpgradePanelTest, AFreeLevelIsStoredAppliedAndPostedWithoutPriceOrHoldBack) {
    signIn();
    upgrade->panelOpen();
    upgrade->upgradeAttackFree();
    EXPECT_EQ(data->getAttack(), 1);
    EXPECT_EQ(player->stats->curAttackLevel, 1);
    EXPECT_TRUE(attackAds()->isInteractable());
    EXPECT_EQ(game::GxAnalytics::instance->loadEventCondition().attackAdCount, 0);
    pump(2);
    EXPECT_EQ(best("board.attack"), 1);
}

TEST_F(UpgradePanelTest, LevelsAreStillGrantedWithoutTheLeaderboardService) {
    // The pump lets the destruction finish. Afterwards the instance handle reads as null, and that
    // is the state the level-up and the ranking button must cope with.
    scene.destroy(game::GxLeaderboard::instance->gameObject());
    pump(1);
    ASSERT_FALSE(game::GxLeaderboard::instance);
    data->addCoin(100);
    upgrade->panelOpen();
    upgrade->upgradeDefense();
    EXPECT_EQ(data->getDefense(), 1);
    upgrade->showLeaderboard();  // nothing to open
}

TEST_F(UpgradePanelTest, NoVideoAvailableGrantsNothing) {
    engine::Settings::set("ads", "never");
    services.restartServices();
    // Initialisation runs only once per manager, so the flag is cleared to make it load again from
    // the restarted services.
    game::PrimaryAds::instance->initDone = false;
    game::PrimaryAds::instance->init();
    pump(2);
    upgrade->panelOpen();
    pump(1);
    tap(attackAds());
    // Waits two seconds for a video that must not come. The button stays usable afterwards because
    // the hold-back follows a granted level, not a press.
    EXPECT_FALSE(pumpUntil([this] { return videoPlaying(); }, 2));
    EXPECT_EQ(data->getAttack(), 0);
    EXPECT_TRUE(attackAds()->isInteractable());
}

TEST_F(UpgradePanelTest, RankingButtonOpensTheBoardsWhenSignedInAndTheOthersDoNothingVisible) {
    upgrade->panelOpen();
    pump(1);
    auto& games = engine::vendor::GamesService::instance();
    tap(node(upgrade, "Leaderboard")->getComponent<Button>());
    EXPECT_EQ(games.screenOpenCount(), 0u) << "signed out: nothing opens";
    signIn();
    tap(node(upgrade, "Leaderboard")->getComponent<Button>());
    pump(2);
    EXPECT_EQ(games.screenOpenCount(), 1u);
    // The counter stands at 1 after two presses, one made signed out and one signed in.
    EXPECT_EQ(game::GxAnalytics::instance->loadEventCondition().leaderboardClickCount, 1);

    tap(node(upgrade, "Skin")->getComponent<Button>());
    tap(node(upgrade, "Weapon")->getComponent<Button>());
    EXPECT_TRUE(shown(upgrade));
    EXPECT_FALSE(scene.loadPending());
}

// The mode is static and so outlives the scene. The test stops at the pending load, since no frame
// is pumped to carry it out.
TEST_F(UpgradePanelTest, TimeAttackModeSwitchesTheModeAndReloadsThePlayScene) {
    upgrade->timeAttackMode();
    EXPECT_EQ(game::PlayData::gameMode, game::PlayData::GameMode::TimeAttack);
    EXPECT_TRUE(scene.loadPending());
}

}  // namespace

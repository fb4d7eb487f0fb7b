// The defeat panel through its real layout: the level preview, the window held back for a second,
// the drawn offer, the three revives with their knock-down burst, restart, and no video at all.
#include "PanelsFixture.h"

#include "combat/AttackObj.h"

using namespace panels_test;
using engine::Button;
using Offer = game::PanelDead::Offer;

namespace {

class DefeatPanelTest : public PanelsTest {
protected:
    Button* button(const std::string& path) { return node(dead, path)->getComponent<Button>(); }
    Button* offerButton(Offer o) {
        switch (o) {
            case Offer::Revive: return button("Window/Revive");
            case Offer::ReviveAttack: return button("Window/ReviveAttack");
            case Offer::ReviveDefense: return button("Window/ReviveDefense");
        }
        return nullptr;
    }
    // Returns the first visible offer button, or null while the window is hidden, because a button
    // inside a hidden window does not count as shown.
    Button* shownOffer() {
        for (Offer o : {Offer::Revive, Offer::ReviveAttack, Offer::ReviveDefense})
            if (shown(offerButton(o))) return offerButton(o);
        return nullptr;
    }
    // A hit the fighter cannot survive, then the fall until the panel opens.
    void killPlayer() {
        // Ten million points with defence switched off exceed any health the tests give the
        // fighter, whatever its defence level.
        game::Damage d;
        d.power = 1.0e7f;
        d.noDefense = true;
        player->takeDamage(d, engine::Vector3(0, 0, 1));
        // A failed ASSERT leaves this helper but not the test that called it, so later checks may
        // fail as well.
        ASSERT_TRUE(pumpUntil([this] { return shown(dead); }, 6));
        ASSERT_EQ(player->curState, State::Dead);
    }
    void openWindow() { ASSERT_TRUE(pumpUntil([this] { return shown(dead->mainWindow.get()); }, 2)); }
    // Opens defeat panels until the drawn offer is `wanted` (the draw is random).
    void killUntilOffered(Offer wanted) {
        killPlayer();
        openWindow();
        // With a one in three chance per draw, the first draw and up to 50 more all miss about
        // once in a billion runs. Reopening the panel draws again and restarts the one-second
        // wait, hence openWindow after it.
        for (int i = 0; i < 50 && dead->offer() != wanted; ++i) {
            dead->panelOpen();
            openWindow();
        }
        ASSERT_EQ(dead->offer(), wanted);
    }
    game::Enemy* spawnEnemy(const engine::Vector3& at) {
        engine::GameObject* o = spawn("templates/fighters/enemies/thug", at);
        auto* e = o->getComponent<game::Enemy>();
        e->init();
        // The strongest burst used with an enemy is 700, far below this health. An enemy that died
        // would enter another state than Down.
        e->stats->bornHP = 1.0e7f;  // survives any burst, so the knock-down shows
        e->stats->setDefenseLevel(1);
        e->target = player;
        return e;
    }
};

TEST_F(DefeatPanelTest, PreviewShowsCurrentAndNextLevels) {
    struct Case {
        int attack, defense;
        const char *curA, *nextA, *curD, *nextD;
    };
    // Attack and defence differ in both cases, so swapped labels would be noticed. The two-digit
    // level checks 12 to 13.
    for (const Case& c : {Case{0, 3, "Lv0", "Lv1", "Lv3", "Lv4"}, Case{12, 0, "Lv12", "Lv13", "Lv0", "Lv1"}}) {
        data->setAttack(c.attack);
        data->setDefense(c.defense);
        dead->panelOpen();
        EXPECT_EQ(text(dead, "Preview/Attack/Cur"), c.curA);
        EXPECT_EQ(text(dead, "Preview/Attack/Next"), c.nextA);
        EXPECT_EQ(text(dead, "Preview/Defense/Cur"), c.curD);
        EXPECT_EQ(text(dead, "Preview/Defense/Next"), c.nextD);
    }
    EXPECT_TRUE(data->isDead);
}

TEST_F(DefeatPanelTest, TheWindowAppearsOneSecondAfterTheDeathWithRestartAndOneOffer) {
    killPlayer();
    EXPECT_FALSE(shown(dead->mainWindow.get()));
    EXPECT_EQ(text(dead, "Title"), "YOU DIED");
    // 0.9 s is just short of the wait, and the further 0.15 s below brings it to 1.05 s, just past
    // it.
    pumpSeconds(0.9);
    EXPECT_FALSE(shown(dead->mainWindow.get())) << "no button can be pressed during the first second";
    EXPECT_EQ(shownOffer(), nullptr);
    pumpSeconds(0.15);
    EXPECT_TRUE(shown(dead->mainWindow.get()));
    EXPECT_TRUE(clickable(button("Window/Restart")));
    int offers = 0;
    for (Offer o : {Offer::Revive, Offer::ReviveAttack, Offer::ReviveDefense}) offers += shown(offerButton(o)) ? 1 : 0;
    EXPECT_EQ(offers, 1);
    // The visible button has to match offer(), since other tests choose what to press by that
    // value.
    EXPECT_EQ(shownOffer(), offerButton(dead->offer()));
    EXPECT_EQ(text(dead, "Window/Restart/Label"), "RESTART");
}

TEST_F(DefeatPanelTest, EachOfferIsDrawnAboutAThirdOfTheTime) {
    // A fixed seed makes the counts the same on every run.
    engine::Random::seed(2024);
    int counts[3] = {0, 0, 0};
    constexpr int kDefeats = 3000;
    for (int i = 0; i < kDefeats; ++i) {
        dead->panelOpen();
        // Four frames of 0.3 s make 1.2 s, enough to pass the one-second wait without running it
        // at 60 frames a second.
        for (int f = 0; f < 4 && !shown(dead->mainWindow.get()); ++f) scene.frame(0.3);
        ASSERT_TRUE(shown(dead->mainWindow.get()));
        ++counts[static_cast<int>(dead->offer())];
        ASSERT_EQ(shownOffer(), offerButton(dead->offer()));
    }
    // The expected count is 3000 / 3 = 1000 with a standard deviation of about 26, so the margin
    // of 120 is more than four and a half deviations.
    for (int n : counts) {
        EXPECT_GT(n, 880);
        EXPECT_LT(n, 1120);
    }
}

TEST_F(DefeatPanelTest, APlainReviveBringsTheFighterBackWhereItFell) {
    // Lies about 3.6 units from the origin, so a revival at the origin would miss the 0.5
    // tolerance used below.
    player->transform().setPosition({3, 0, -2});
    killUntilOffered(Offer::Revive);
    const engine::Vector3 fell = player->transform().position();
    watch(offerButton(Offer::Revive));
    EXPECT_FALSE(shown(dead));
    EXPECT_EQ(objectsNamed("ReviveFX"), 1u);
    EXPECT_EQ(plays("revive"), 1u);
    EXPECT_EQ(data->getAttack(), 0);
    EXPECT_EQ(data->getDefense(), 0);
    ASSERT_TRUE(pumpUntil([this] { return player->curState == State::Decision; }, 5));
    EXPECT_NEAR(glm::length(player->transform().position() - fell), 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(player->stats->curHP, player->stats->maxHP);
    EXPECT_TRUE(data->isDead) << "stays set until the random-weapon panel clears it";
}

TEST_F(DefeatPanelTest, ReviveWithAttackRaisesTheLevelBeforeTheFighterRevives) {
    killUntilOffered(Offer::ReviveAttack);
    // -1 is no valid level, so a revival that never happens fails the checks instead of looking
    // like level 0.
    int storedAtRevive = -1;
    float statsAtRevive = -1;
    // The values are taken at the moment of the state change. Reading them after the press would
    // not show whether the level rose before or after the revival.
    player->onChangeState = [&](State s) {
        if (s != State::Revive) return;
        storedAtRevive = data->getAttack();
        statsAtRevive = player->stats->curAttackLevel;
    };
    watch(offerButton(Offer::ReviveAttack));
    EXPECT_EQ(storedAtRevive, 1);
    EXPECT_EQ(statsAtRevive, 1);
    EXPECT_EQ(data->getDefense(), 0);
    EXPECT_EQ(plays("level_up"), 1u);
    EXPECT_EQ(game::GxAnalytics::instance->loadEventCondition().attackAdCount, 1);
    EXPECT_FALSE(shown(dead));
    EXPECT_FALSE(shown(upgrade)) << "the closed upgrade panel stays closed";
    // Opened afterwards to see that its own attack video button still works, although the level
    // came from the defeat panel.
    upgrade->panelOpen();
    EXPECT_TRUE(clickable(node(upgrade, "Attack/Ads")->getComponent<Button>()))
        << "a level granted while the upgrade panel was closed holds nothing back";
}

TEST_F(DefeatPanelTest, ReviveWithDefenseRaisesTheDefenseLevel) {
    killUntilOffered(Offer::ReviveDefense);
    float maxAtRevive = -1;
    // Taken before the press, because the higher defence level raises the maximum health.
    const float maxBefore = player->stats->maxHP;
    player->onChangeState = [&](State s) {
        if (s == State::Revive) maxAtRevive = player->stats->maxHP;
    };
    watch(offerButton(Offer::ReviveDefense));
    EXPECT_EQ(data->getDefense(), 1);
    EXPECT_EQ(data->getAttack(), 0);
    EXPECT_GT(maxAtRevive, maxBefore);
    // The display drops the fraction, hence the cast to int instead of rounding.
    EXPECT_EQ(text(hud, "HP"), std::to_string(static_cast<int>(player->stats->maxHP)));
}

TEST_F(DefeatPanelTest, TheBurstKnocksDownTheEnemyNextToTheFighterWithStageTimesOneHundred) {
    // Stage 7 gives 7 * 100 = 700, the power expected on the near enemy.
    data->setStage(7);
    game::Enemy* near = spawnEnemy({1.2f, 0, 0});
    game::Enemy* far = spawnEnemy({8, 0, 0});
    pump(2);
    killPlayer();
    openWindow();
    // Setting Idle just before the revival means that the Down state seen below was entered after
    // it, not during the seconds spent waiting for the panel.
    near->changeState(State::Idle);  // standing still next to the fallen fighter
    far->changeState(State::Idle);
    pump(1);
    // Calls the revival directly, so neither the drawn offer nor a video plays a part.
    dead->revive();
    ASSERT_TRUE(pumpUntil([&] { return near->curState == State::Down; }, 0.5)) << "knocked down by the burst";
    EXPECT_FLOAT_EQ(near->lastDamagePower, 700.0f);
    EXPECT_NE(far->curState, State::Down) << "out of the burst's reach";
    EXPECT_EQ(far->lastDamagePower, 0.0f);
    // 0.3 s is longer than the 0.2 s the burst may live.
    pumpSeconds(0.3);
    EXPECT_EQ(objectsNamed("ReviveBurst"), 0u) << "gone at its first hit or after 0.2 s";
}

TEST_F(DefeatPanelTest, BurstPowerDependsOnTheStageOnly) {
    // The stage is multiplied by 100: stage 25 gives 2500. No attack level is passed in, so none
    // can influence the result.
    for (const auto& [stage, power] : {std::pair{1, 100.0f}, {7, 700.0f}, {25, 2500.0f}}) {
        const game::Damage d = game::PanelDead::burstDamage(stage);
        EXPECT_FLOAT_EQ(d.power, power);
        EXPECT_EQ(d.damageType, game::DamageType::Physical);
        EXPECT_EQ(d.damageEffect, game::DamageEffect::Down);
        EXPECT_FLOAT_EQ(d.effectValue, 1000.0f);
        EXPECT_FLOAT_EQ(d.upperValue, 0.62f);
        EXPECT_FALSE(d.isPierce || d.isCri || d.noDefense);
    }
    data->setAttack(40);
    dead->revive();
    // Looked up before another frame runs, so the burst must exist when revive returns and cannot
    // yet have been used up by a hit.
    auto* burst = scene.find("ReviveBurst");
    ASSERT_NE(burst, nullptr);
    auto* attack = burst->getComponent<game::SingleAttack>();
    EXPECT_FLOAT_EQ(attack->damage.power, 100.0f) << "stage 1, whatever the levels";
    EXPECT_EQ(attack->attacker.get(), player);
    EXPECT_EQ(burst->layer(), player->attackLayer);
    EXPECT_TRUE(attack->enableDeflect);
    EXPECT_EQ(attack->speed, 0.0f);
}

TEST_F(DefeatPanelTest, NoVideoOnEitherNetworkShowsTheMessageAndKeepsThePanelOpen) {
    // The setting comes before the restart so that the services start without videos. initDone is
    // then cleared and init called again to set up the ads object under the same setting.
    engine::Settings::set("ads", "never");
    services.restartServices();
    game::PrimaryAds::instance->initDone = false;
    game::PrimaryAds::instance->init();
    killPlayer();
    openWindow();
    tap(shownOffer());
    // Runs for a full second, because a video that starts late would be a failure too.
    EXPECT_FALSE(pumpUntil([this] { return videoPlaying(); }, 1));
    EXPECT_EQ(text(dead, "Window/Message"), "광고 소진");
    EXPECT_TRUE(shown(dead));
    EXPECT_EQ(player->curState, State::Dead);
    for (Offer o : {Offer::Revive, Offer::ReviveAttack, Offer::ReviveDefense}) {
        // Emptied before each request so that the message of the previous one cannot satisfy the
        // check. The requests are called directly, as a single offer is visible at a time.
        dead->testMsg->setText("");
        switch (o) {
            case Offer::Revive: dead->requestRewardAds(); break;
            case Offer::ReviveAttack: dead->requestReviveAttack(); break;
            case Offer::ReviveDefense: dead->requestReviveDefense(); break;
        }
        EXPECT_EQ(text(dead, "Window/Message"), "광고 소진");
    }
    // Restart must remain usable, or the player would be stuck on the panel when no video can be
    // shown.
    EXPECT_TRUE(clickable(button("Window/Restart")));
}

TEST_F(DefeatPanelTest, AFreshDefeatStartsWithoutTheOldMessage) {
    dead->panelOpen();
    // Writes the message by hand, which spares the test a failed video request.
    dead->testMsg->setText("광고 소진");
    dead->panelOpen();
    EXPECT_EQ(text(dead, "Window/Message"), "");
}

TEST_F(DefeatPanelTest, RestartDropsTheRandomWeaponAndReloadsThePlayScene) {
    // The flag is static and so outlives the scene's objects. Without the reset in restart, the
    // next run would start with it set.
    game::PlayData::isRandomWeapon = true;
    killPlayer();
    openWindow();
    ASSERT_TRUE(clickable(button("Window/Restart")));
    dead->restart();
    EXPECT_FALSE(game::PlayData::isRandomWeapon);
    // The load has been requested but not carried out yet, so the objects of this scene can still
    // be read.
    EXPECT_TRUE(scene.loadPending());
}

}  // namespace

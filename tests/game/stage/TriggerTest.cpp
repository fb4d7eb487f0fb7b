// The stage triggers through real trigger volumes and a real player walking into them.
#include "StageFixture.h"

#include <tuple>

#include "combat/GxAnimationEvent.h"
#include "combat/GxAnimationEventGroup.h"
#include "engine/physics/BoxCollider.h"
#include "stage/AllCollCheck.h"
#include "stage/CheckPoint.h"
#include "stage/OutCheck.h"
#include "stage/ShowTutor.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/PanelUpgrade.h"

namespace stage_test {
namespace {

using engine::Vector3;
using Offer = game::CheckPoint::Offer;

class Triggers : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        engine::GameObject* o = spawn("templates/fighters/player", Vector3(0, 0, -10));
        player = o->getComponent<game::Player>();
        player->init();
        player->changeState(State::Decision);
    }
    void walkTo(const Vector3& p) {
        player->transform().setPosition(p);
        run(3);
    }
    // In and out of a trigger at the origin.
    void enterAndLeave() {
        walkTo(Vector3(0, 0, 0));
        walkTo(Vector3(0, 0, -10));
    }
    game::CheckPoint* checkpoint() { return spawn("templates/stage/checkpoint")->getComponent<game::CheckPoint>(); }

    game::Player* player = nullptr;
};

TEST_F(Triggers, CheckPointOffersByStoredStage) {
    // The upgrade panel is the real one; this scene has no rating or random-weapon panel, so the
    // rating prompt never opens on its own timing, and the random weapon's turn goes straight on
    // to the upgrade panel that the offer would have opened after it.
    auto* ui = scene.createObject("UI")->addComponent<game::UIManager>();
    engine::GameObject* upgradeObject = scene.createObject("PanelUpgrade");
    upgradeObject->setActive(false);
    ui->panleUpgrade = upgradeObject->addComponent<game::PanelUpgrade>();
    struct Case {
        int stage;
        bool randomWeapon;
        std::vector<Offer> entries;
    } cases[] = {
        {1, false, {Offer::None, Offer::None}},
        {2, true, {Offer::Upgrade, Offer::Upgrade}},
        {3, true, {Offer::None, Offer::None}},
        {4, true, {Offer::RandomWeapon, Offer::Upgrade, Offer::Upgrade}},
        {4, false, {Offer::Upgrade, Offer::Upgrade}},
        {5, true, {Offer::Rate, Offer::RandomWeapon, Offer::Upgrade}},
        {5, false, {Offer::Rate, Offer::Upgrade}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.randomWeapon ? " with" : " without") + " random weapon");
        setStoredStage(c.stage);
        game::CheckPoint* cp = checkpoint();
        EXPECT_EQ(cp->forceOpen, c.stage == 5);
        cp->showRandomWeapon = c.randomWeapon;
        for (Offer expected : c.entries) {
            cp->lastOffer = Offer::None;
            walkTo(Vector3(0, 0, 0));
            EXPECT_EQ(cp->lastOffer, expected);
            EXPECT_EQ(upgradeObject->activeSelf(), expected == Offer::Upgrade || expected == Offer::RandomWeapon);
            // Leaving closes the upgrade panel, whatever the entry opened (also one opened by hand).
            upgradeObject->setActive(true);
            walkTo(Vector3(0, 0, -10));
            EXPECT_FALSE(upgradeObject->activeSelf());
        }
        scene.destroy(cp->gameObject());
        run(1);
    }
}

TEST_F(Triggers, TheRatingPromptTakesTheCheckPointOnlyWhenItOpens) {
    // The real rating prompt, just postponed, so only a forced entry can open it for three seconds.
    auto* ui = scene.createObject("UI")->addComponent<game::UIManager>();
    engine::GameObject* upgradeObject = scene.createObject("PanelUpgrade");
    upgradeObject->setActive(false);
    ui->panleUpgrade = upgradeObject->addComponent<game::PanelUpgrade>();
    game::PanelRate* rate = spawn("templates/ui/panel_rate")->getComponent<game::PanelRate>();
    ui->panelRate = rate;
    // What one entry showed: the offer, whether the prompt opened, whether the upgrade panel did.
    using Shown = std::tuple<Offer, bool, bool>;
    auto enter = [&](game::CheckPoint* cp) {
        cp->lastOffer = Offer::None;
        walkTo(Vector3(0, 0, 0));
        const Shown shown{cp->lastOffer, rate->gameObject()->activeSelf(), upgradeObject->activeSelf()};
        walkTo(Vector3(0, 0, -10));
        if (std::get<1>(shown)) rate->closePanel();  // "later"
        return shown;
    };

    setStoredStage(5);
    game::CheckPoint* cp = checkpoint();
    cp->showRandomWeapon = false;
    rate->closePanel();
    EXPECT_EQ(enter(cp), Shown(Offer::Rate, true, false)) << "forced at the first entry, the delay notwithstanding";
    EXPECT_EQ(enter(cp), Shown(Offer::Upgrade, false, true)) << "not forced again: the prompt waits, the upgrade panel opens";
    runSeconds(3.2);
    EXPECT_EQ(enter(cp), Shown(Offer::Rate, true, false)) << "from stage 4 on, on its own timing";
    scene.destroy(cp->gameObject());
    run(1);

    // Once rated, stage 5 still asks the prompt at the first entry (which opens nothing), then the
    // checkpoint offers the upgrade panel; stage 4 offers it at once.
    rate->rateDone();
    runSeconds(3.2);
    cp = checkpoint();
    cp->showRandomWeapon = false;
    EXPECT_EQ(enter(cp), Shown(Offer::Rate, false, false));
    EXPECT_EQ(enter(cp), Shown(Offer::Upgrade, false, true));
    scene.destroy(cp->gameObject());
    run(1);
    setStoredStage(4);
    cp = checkpoint();
    cp->showRandomWeapon = false;
    EXPECT_EQ(enter(cp), Shown(Offer::Upgrade, false, true));
}

TEST_F(Triggers, CheckPointRollsTheRandomWeaponOnceWhenCreated) {
    // Stage 1 never offers it; from stage 2 on it is offered a little over half the time.
    setStoredStage(1);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(checkpoint()->showRandomWeapon);
    setStoredStage(6);
    int offered = 0;
    for (int i = 0; i < 400; ++i) offered += checkpoint()->showRandomWeapon ? 1 : 0;
    EXPECT_NEAR(offered / 400.0, 0.55, 0.08);
}

TEST_F(Triggers, TutorialTriggerNeedsThePanelAndThePlayer) {
    engine::GameObject* o = spawn("templates/stage/tutor_trigger");
    auto* tutor = o->getComponent<game::ShowTutor>();
    tutor->tutorIndex = 2;
    tutor->playOnetime = false;
    enterAndLeave();
    EXPECT_FALSE(tutor->eventDone) << "no tutorial panel in this scene: nothing happens";
    spawn("templates/fighters/enemies/thug", Vector3(0, 0, 0));
    run(3);
    EXPECT_FALSE(tutor->eventDone) << "enemies do not trigger it";
}

TEST_F(Triggers, TutorialTriggerOpensItsPageOnceOrEveryTime) {
    auto* ui = scene.createObject("UI")->addComponent<game::UIManager>();
    engine::GameObject* panel = scene.createObject("PanelTutor");
    panel->setActive(false);
    ui->panelTutor = panel->addComponent<game::PanelTutor>();
    for (bool once : {true, false}) {
        SCOPED_TRACE(once ? "once" : "every time");
        engine::GameObject* o = spawn("templates/stage/tutor_trigger");
        auto* tutor = o->getComponent<game::ShowTutor>();
        tutor->playOnetime = once;
        int opened = 0;
        for (int i = 0; i < 3; ++i) {
            enterAndLeave();
            if (panel->activeSelf()) ++opened;
            panel->setActive(false);
        }
        EXPECT_EQ(opened, once ? 1 : 3);
        EXPECT_TRUE(tutor->eventDone);
        scene.destroy(o);
    }
    ui->destroyTutorPanel();
    run(1);
    engine::GameObject* o = spawn("templates/stage/tutor_trigger");
    enterAndLeave();
    EXPECT_FALSE(o->getComponent<game::ShowTutor>()->eventDone) << "the panel is gone: nothing to open";
}

TEST_F(Triggers, OutOfBoundsSensorEndsTheFighterOnAWallVolume) {
    ASSERT_TRUE(player->gameObject()->getComponentInChildren<game::OutCheck>()) << "the player carries the sensor";
    const float hp = player->stats->curHP;
    ASSERT_GT(hp, 0);
    // A plain wall and the out-of-bounds trigger volume beyond it both count as "wall".
    for (const char* wall : {"templates/stage/wall", "templates/stage/bounds"}) {
        SCOPED_TRACE(wall);
        player->stats->curHP = hp;
        engine::GameObject* w = spawn(wall, Vector3(0, 1, 8));
        w->transform().setLocalScale(Vector3(4, 2, 4));
        run(2);
        EXPECT_EQ(player->stats->curHP, hp);
        walkTo(Vector3(0, 0, 8));
        EXPECT_EQ(player->stats->curHP, -1.0f);
        scene.destroy(w);
        walkTo(Vector3(0, 0, -10));
    }
}

// Every fighter template carries the out-of-bounds sensor: an enemy thrown over the wall into the
// bounds volume ends with -1 hit points, dies when its knock-down is over, and its death is counted.
TEST_F(Triggers, EveryFighterCarriesTheOutOfBoundsSensorAndAThrownEnemyEndsOnTheBounds) {
    engine::GameObject* bounds = spawn("templates/stage/bounds", Vector3(12, 1, 0));
    bounds->transform().setLocalScale(Vector3(4, 2, 4));
    for (const char* kind : {"thug", "brawler", "rogue", "heavy", "thrower", "ogre", "warlord"}) {
        SCOPED_TRACE(kind);
        engine::GameObject* o = spawn(std::string("templates/fighters/enemies/") + kind, Vector3(6, 0, 0));
        auto* e = o->getComponent<game::Enemy>();
        e->init();
        auto* sensor = o->getComponentInChildren<game::OutCheck>();
        ASSERT_TRUE(sensor) << "every fighter carries the sensor";
        EXPECT_EQ(sensor->master.get(), e);
        run(2);
        const float hp = e->stats->curHP;
        ASSERT_GT(hp, 0);
        if (e->noDown) {
            // A boss is never knocked down: the sensor still takes its hit points.
            e->transform().setPosition(Vector3(12, 0, 0));
            run(3);
            EXPECT_EQ(e->stats->curHP, -1.0f);
        } else {
            game::Damage throwHit;
            throwHit.power = 1;
            throwHit.damageEffect = game::DamageEffect::Down;
            e->takeDamage(throwHit, Vector3(1, 0, 0));
            ASSERT_EQ(e->curState, State::Down);
            e->transform().setPosition(Vector3(12, 0, 0));  // over the wall
            run(3);
            // -1, and the wall impact of the knock-down may take its 30 % of the last hit as well.
            EXPECT_LE(e->stats->curHP, -1.0f);
            EXPECT_GE(e->stats->curHP, -1.0f - e->lastDamagePower * game::Character::kWallDamageFactor - 1e-4f);
            EXPECT_EQ(e->curState, State::Down) << "nothing else happens until the knock-down ends";
            ASSERT_TRUE(runUntil([&] { return e->curState == State::Dead; }, 3));
            EXPECT_TRUE(runUntil([&] { return e->isDead; }, 1.5)) << "the death is counted";
        }
        scene.destroy(o);
        run(1);
    }
}

TEST_F(Triggers, WallImpactsWhileKnockedDownCountAtMostThreeTimes) {
    game::Enemy* e = spawn("templates/fighters/enemies/thug", Vector3(6, 0, 0))->getComponent<game::Enemy>();
    e->init();
    auto* sensor = e->gameObject()->getComponentInChildren<game::AllCollCheck>();
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->master.get(), e);
    engine::GameObject* wall = spawn("templates/stage/wall", Vector3(20, 1, 0));
    wall->transform().setLocalScale(Vector3(1, 2, 6));
    run(2);
    // Standing fighters touching a wall take nothing.
    e->transform().setPosition(Vector3(19, 0, 0));
    run(3);
    EXPECT_EQ(sensor->collCount, 0);
    game::Damage knock;
    knock.power = 1;
    knock.damageEffect = game::DamageEffect::Down;
    e->takeDamage(knock, Vector3(1, 0, 0));
    ASSERT_EQ(e->curState, State::Down);
    const float before = e->stats->curHP;
    for (int impact = 1; impact <= 4; ++impact) {
        e->transform().setPosition(Vector3(14, 0, 0));
        run(3);
        // Against the wall (x from 19.5): the impact sensor reaches it, the smaller out-of-bounds
        // sensor at the body's centre does not.
        e->transform().setPosition(Vector3(19.2f, 0, 0));
        run(3);
        EXPECT_EQ(sensor->collCount, std::min(impact, 3)) << "impact " << impact;
    }
    EXPECT_NEAR(before - e->stats->curHP, 3 * e->lastDamagePower * game::Character::kWallDamageFactor, 1e-3)
        << "wall damage taken three times";
}

}  // namespace
}  // namespace stage_test

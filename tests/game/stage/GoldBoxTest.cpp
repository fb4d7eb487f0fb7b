// The gold box and the field objects: real animation events, real physics, real coins.
#include "StageFixture.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextMesh.h"
#include "stage/DroppedCoin.h"
#include "stage/FieldObj.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"

namespace stage_test {
namespace {

using engine::Vector3;

// The power is the same in each hit, so the tests differ only in the effect, which decides whether
// a box opens or a barrel is launched.
game::Damage hit(game::DamageEffect effect) {
    game::Damage d;
    d.power = 10;
    d.damageEffect = effect;
    return d;
}

// Takes the box from the reward area and hides the area again, so the fall begins only when a test
// calls active().
class GoldBoxTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        area = spawn("templates/stage/reward_area", Vector3(0, 0, 10))->getComponent<game::RewardArea>();
        area->gameObject()->setActive(false);
        box = area->gb.get();
        run(1);
    }
    // Counts coin objects in the scene, not credited coins, so it drops back to 0 once the burst
    // is over.
    int droppedCoins() { return static_cast<int>(scene.findComponents<game::DroppedCoin>().size()); }

    game::RewardArea* area = nullptr;
    game::GoldBox* box = nullptr;
};

TEST_F(GoldBoxTest, HitsBeforeTheLandingAreRefusedAndTheShownMultiplierIsPaid) {
    ASSERT_TRUE(box);
    area->active();
    EXPECT_TRUE(area->gameObject()->activeSelf());
    EXPECT_FALSE(box->fallDone);
    // Gives the animator two frames to enter the fall state before its name is checked.
    run(2);
    EXPECT_TRUE(box->ani->currentStateIs("Base Layer.Fall"));
    EXPECT_FALSE(box->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1))) << "still falling";
    EXPECT_FALSE(box->done);
    // The "fallCollision" event lands it, the "completeFall" event ends the fall.
    ASSERT_TRUE(runUntil([&] { return box->rbody->mass == game::GoldBox::kLandedMass; }, 1.0));
    // Landing and the end of the fall are two separate events: the box already has its landed mass
    // while fallDone is still false. Its body is frozen by the time the second wait ends.
    EXPECT_FALSE(box->fallDone);
    ASSERT_TRUE(runUntil([&] { return box->fallDone; }, 1.0));
    EXPECT_EQ(box->rbody->constraints, engine::FreezeAll);

    EXPECT_TRUE(box->takeDamage(hit(game::DamageEffect::Knockback), Vector3(0, 0, 1))) << "lands, opens nothing";
    EXPECT_FALSE(box->done);
    EXPECT_EQ(storedCoins(), 0);

    // Read right before the hit because the multiplier changes with time. No frame runs in
    // between, so the paid value must equal the shown one.
    const int shown = box->multiple;
    EXPECT_EQ(box->textMultiple->text, std::string("x").append(std::to_string(shown)));
    EXPECT_TRUE(box->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1)));
    EXPECT_TRUE(box->done);
    // A multiplier of 4 would store 60 coins and also put 60 coin objects into the scene, one for
    // each credited coin.
    EXPECT_EQ(storedCoins(), shown * 15);
    EXPECT_EQ(game::PlayData::takenCoin, shown * 15);
    EXPECT_EQ(droppedCoins(), shown * 15);
    EXPECT_FALSE(box->cover->activeSelf());
    EXPECT_FALSE(box->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1))) << "opens once";
    runSeconds(2);
    EXPECT_EQ(box->multiple, shown) << "frozen once open";
    EXPECT_EQ(droppedCoins(), 0) << "the burst coins remove themselves";
    EXPECT_EQ(storedCoins(), shown * 15);
}

TEST_F(GoldBoxTest, MultiplierChangesEveryHalfSecondAndPaysFifteenPerStep) {
    area->active();
    std::vector<int> seen;
    // 600 frames are ten seconds. At a change each half second that leaves up to 20 values, less
    // the time of the fall, so more than 8 is a modest demand. Repeats of the last value are not
    // recorded.
    for (int i = 0; i < 600; ++i) {
        run(1);
        if (seen.empty() || seen.back() != box->multiple) seen.push_back(box->multiple);
    }
    for (int m : seen) {
        EXPECT_GE(m, 1);
        EXPECT_LE(m, 10);
    }
    EXPECT_GT(seen.size(), 8u) << "changes while waiting";
    // Both ends of the range: 1 pays 15 coins and 10 pays 150.
    for (int multiple : {1, 10}) {
        game::PlayData::takenCoin = 0;
        const int before = storedCoins();
        game::GoldBox* b = spawn("templates/stage/gold_box", Vector3(20, 0, 0))->getComponent<game::GoldBox>();
        // Called directly to end the fall without playing the animation, since a hit is refused
        // until then.
        b->completeFall();
        b->multiple = multiple;
        b->lastChange = 1e9f;  // no change before the hit
        EXPECT_TRUE(b->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1)));
        EXPECT_EQ(storedCoins() - before, multiple * 15);
        EXPECT_EQ(game::PlayData::takenCoin, multiple * 15);
    }
}

TEST_F(GoldBoxTest, OpeningStartsTheDanceOneSecondLaterAndHidesTheBox) {
    // The box is given no player of its own. The test hands the player to the manager, and the
    // dance has to reach it from there.
    auto* gm = scene.createObject("GameManager")->addComponent<game::GameManager>();
    engine::GameObject* o = spawn("templates/fighters/player", Vector3(0, 0, 6));
    auto* player = o->getComponent<game::Player>();
    player->init();
    player->changeState(State::Decision);
    gm->player = player;
    area->active();
    ASSERT_TRUE(runUntil([&] { return box->fallDone; }, 3.0));
    box->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1));
    // The checks at 0.95 s and 1.05 s enclose the one-second delay from both sides.
    runSeconds(0.95);
    EXPECT_NE(player->curState, State::Dancing);
    EXPECT_TRUE(box->gameObject()->activeSelf());
    runSeconds(0.1);
    EXPECT_EQ(player->curState, State::Dancing);
    EXPECT_FALSE(box->gameObject()->activeSelf());
}

TEST_F(GoldBoxTest, KnockDownLaunchesABarrelThatExplodesOnceWithStagePower) {
    setStoredStage(7);
    game::FieldObj* barrel = spawn("templates/stage/barrel", Vector3(0, 0, -10))->getComponent<game::FieldObj>();
    run(3);
    EXPECT_EQ(barrel->gameObject()->layerName(), "FieldObj");
    // Taken after three frames, so that settling on the ground is not mistaken for movement caused
    // by a hit.
    const Vector3 rest = barrel->transform().position();
    // Both hits are accepted with true although they neither move nor explode the barrel, so the
    // return value does not say that it was launched.
    for (auto effect : {game::DamageEffect::None, game::DamageEffect::Knockback}) {
        EXPECT_TRUE(barrel->takeDamage(hit(effect), Vector3(1, 0, 0)));
        run(10);
        EXPECT_LT(engine::distance(barrel->transform().position(), rest), 0.05f) << "only a knock-down moves it";
        EXPECT_FALSE(barrel->isExp);
    }
    // 100 per stage: stage 7 gives 700.
    EXPECT_EQ(game::FieldObj::explosionDamage(7).power, 700.0f);

    // Launched towards a thug 6 m away: it hits it and explodes at once, long before the 1.2 s fuse.
    game::Enemy* thug = spawn("templates/fighters/enemies/thug", Vector3(6, 0, -10))->getComponent<game::Enemy>();
    thug->init();
    thug->stats->setDefenseLevel(1);
    run(2);
    const float hp = thug->stats->curHP;
    // Taken before the launch, because the explosion destroys the barrel and the plain pointer
    // must not be used after that.
    engine::Ref<engine::GameObject> barrelObject = barrel->gameObject();
    EXPECT_TRUE(barrel->takeDamage(hit(game::DamageEffect::Down), Vector3(1, 0, 0)));
    // The launch moves the barrel from the layer "FieldObj" to the player's attack layer within
    // the same call, before any frame runs.
    EXPECT_EQ(barrelObject->layerName(), "PlayerAttack");
    ASSERT_TRUE(runUntil([&] { return !barrelObject; }, 1.0)) << "explodes on impact";
    // Leaves the blast two frames to reach the thug before its health is compared.
    run(2);
    EXPECT_LT(thug->stats->curHP, hp) << "the blast hurts the enemy";
    EXPECT_EQ(scene.findComponents<game::FieldObj>().size(), 0u);
}

TEST_F(GoldBoxTest, ALaunchedBarrelHittingNothingExplodesAfterItsFuse) {
    game::FieldObj* barrel = spawn("templates/stage/barrel", Vector3(0, 0, 0))->getComponent<game::FieldObj>();
    run(3);
    engine::Ref<engine::GameObject> o = barrel->gameObject();
    barrel->takeDamage(hit(game::DamageEffect::Down), Vector3(0, 0, 1));
    // Looks at 1.1 s and again at 1.3 s, one on each side of the 1.2 s fuse. Being past z = 5 at
    // the first look means an average of more than 4.5 units per second along the hit direction.
    runSeconds(1.1);
    EXPECT_TRUE(o) << "in flight";
    EXPECT_GT(o->transform().position().z, 5.0f);
    runSeconds(0.2);
    EXPECT_FALSE(o) << "gone after 1.2 s";
}

}  // namespace
}  // namespace stage_test

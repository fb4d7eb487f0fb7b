// The player through the engine's touch model: tap, drag and release, touches over the interface,
// the power charge, the combo power, death and revive, skins and weapons.
#include <array>
#include <cmath>
#include <set>

#include "CombatFixture.h"
#include "combat/AddedPower.h"
#include "combat/ChargeRing.h"
#include "combat/GroundRing.h"
#include "combat/MeshBlink.h"
#include "combat/PowerCharge.h"
#include "combat/WeaponEvent.h"
#include "engine/animation/Animator.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "feedback/GxCam.h"

using namespace combat_test;
using engine::Vector2;
using engine::Vector3;

namespace {

// Each test starts with one player at the origin and a virtual finger bound to the scene's input
// system. The tests move the finger, step frames with run or runSeconds, and then read the
// player's public fields, so a touch takes effect only once a frame has run.
class PlayerTest : public CombatTest {
protected:
    game::Player* player = nullptr;
    engine::VirtualFinger* finger = nullptr;
    // Owns the finger. The raw pointer above is the short alias the tests use, and it is valid
    // only as long as this is.
    std::unique_ptr<engine::VirtualFinger> fingerOwned;

    // The base fixture goes first because the spawn and the finger both need its scene. The two
    // frames at the end let the player settle before a test touches it.
    void SetUp() override {
        CombatTest::SetUp();
        player = spawnPlayer({0, 0, 0});
        fingerOwned = std::make_unique<engine::VirtualFinger>(scene.system<engine::InputSystem>());
        finger = fingerOwned.get();
        run(2);
    }

    // The anchors run from 0 to 1 across and from 0 to 0.25 upward with no extra size, so the
    // image spans the full width of the lowest quarter. Screen y grows upward, which puts a touch
    // at y 100 on the panel and one at y 500 clear of it.
    void interfaceOverBottomQuarter() {
        std::string error;
        engine::GameObject* proto = engine::TemplateStore::addFromText("test/bottom_panel", R"({
            "name": "Canvas", "components": [ { "type": "Canvas" } ],
            "children": [ { "name": "Panel", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.25], "sizeDelta": [0, 0] },
                { "type": "Image" } ] } ] })",
                                                                       &error);
        // A fatal assertion in a helper leaves the helper but not the calling test, so on a bad
        // template the test goes on without a panel.
        ASSERT_NE(proto, nullptr) << error;
        scene.instantiate(*proto);
    }

    game::GxCam* camera() {
        engine::GameObject* rig = spawn("templates/feedback/camera_rig", {0, 0, 0});
        return rig->getComponent<game::GxCam>();
    }

    // The renderers of the skin itself, without the weapons its hand holders carry.
    std::vector<engine::MeshRenderer*> skinParts() {
        // Walks from each renderer up through its parents to the root and drops it if either hand
        // holder is on the way. The holders hang inside the model, so a plain search below the
        // animator's object would count the weapons as skin.
        std::vector<engine::MeshRenderer*> out;
        for (engine::MeshRenderer* r : player->ani->gameObject()->getComponentsInChildren<engine::MeshRenderer>(true)) {
            bool weapon = false;
            for (engine::GameObject* o = r->gameObject(); o; o = o->parent())
                weapon = weapon || o == player->leftHand.get() || o == player->rightHand.get();
            if (!weapon) out.push_back(r);
        }
        return out;
    }

    // Fields other than power and effect keep the defaults of Damage. Callers pass 1 for a
    // harmless stagger and curHP or more for a lethal hit.
    game::Damage hit(float power, game::DamageEffect effect = game::DamageEffect::Knockback) {
        game::Damage d;
        d.power = power;
        d.damageEffect = effect;
        return d;
    }
};

TEST_F(PlayerTest, ATapAttacksInTheCurrentFacing) {
    player->look({1, 0, 0});
    finger->tap({270, 500});
    // A tap spans two frames. The first sees the finger go down and sets isDown, the second sees
    // it lifted and starts the attack.
    run(1);
    EXPECT_TRUE(player->isDown);
    run(1);
    EXPECT_EQ(player->curState, State::Attack);
    EXPECT_EQ(player->eyeDir, Vector3(1, 0, 0));
    // The facing is compared by dot product because the mesh's rotation may carry rounding. 0.999
    // allows about 2.5 degrees.
    EXPECT_GT(glm::dot(player->mesh->transform().forward(), Vector3(1, 0, 0)), 0.999f);
    // A tap has no drag offset, so the attack must take its direction from eyeDir while moveDir
    // stays zero.
    EXPECT_EQ(player->moveDir, Vector3(0.0f));
}

TEST_F(PlayerTest, ADragRunsInItsDirectionAndTheReleaseAttacksThere) {
    game::GxCam* cam = camera();
    finger->press({270, 500});
    run(1);
    finger->moveTo({370, 500});  // screen right is world +x
    run(1);
    EXPECT_EQ(player->moveDir, Vector3(1, 0, 0));
    EXPECT_EQ(player->eyeDir, Vector3(1, 0, 0));
    EXPECT_EQ(cam->forward, Vector3(1, 0, 0));
    // The direction is measured from where the touch began, not from the last position. From (270,
    // 500) to (270, 600) is straight up and gives (0, 0, 1), while from the previous point (370,
    // 500) it would be a diagonal.
    finger->moveTo({270, 600});  // screen up is world +z
    runSeconds(0.5);
    EXPECT_EQ(player->moveDir, Vector3(0, 0, 1));
    // Passing 1.5 units in half a second takes an average of more than 3 units per second, so this
    // fails if the player only turns without running.
    EXPECT_GT(player->transform().position().z, 1.5f) << "ran at its speed";
    EXPECT_NEAR(player->rigidBody->velocity().z, player->stats->speed, 0.5f);
    finger->release();
    run(1);
    EXPECT_EQ(player->curState, State::Attack);
    EXPECT_EQ(player->moveDir, Vector3(0.0f));
    // The camera's forward follows the drag direction and must go back to zero with the release,
    // as moveDir does.
    EXPECT_EQ(cam->forward, Vector3(0.0f));
    EXPECT_GT(glm::dot(player->mesh->transform().forward(), Vector3(0, 0, 1)), 0.999f);
}

TEST_F(PlayerTest, ATouchThatBeginsOverTheInterfaceNeitherSteersNorAttacks) {
    interfaceOverBottomQuarter();
    run(1);
    finger->press({270, 100});  // over the panel
    run(1);
    // Where the touch began decides for its whole life. Leaving the panel must not turn it into a
    // steering touch, and lifting it outside must not attack.
    finger->moveTo({400, 600});  // dragged out of it
    run(2);
    finger->release();
    run(2);
    EXPECT_FALSE(player->isDown);
    EXPECT_EQ(player->moveDir, Vector3(0.0f));
    EXPECT_EQ(player->curState, State::Decision);
    // The same gesture outside the interface steers and attacks.
    finger->press({270, 500});
    run(1);
    finger->moveTo({400, 500});
    run(1);
    finger->release();
    run(1);
    EXPECT_EQ(player->curState, State::Attack);
}

TEST_F(PlayerTest, DraggingChargesThePowerAttackOnlyInDecision) {
    game::PowerCharge* charge = player->powerCharge.get();
    finger->press({270, 500});
    run(1);
    for (int i = 0; i < 20; ++i) {
        // The target alternates between x 300 and 301 so that the finger really moves in every
        // frame. A finger that rests adds no charge, as the pause below shows.
        finger->moveTo({300.0f + static_cast<float>(i % 2), 500});
        run(1);
    }
    const float charged = charge->curPower;
    EXPECT_GT(charged, 0.2f);
    runSeconds(0.3);  // a pause in dragging keeps the charge
    EXPECT_FLOAT_EQ(charge->curPower, charged);
    // The state is changed directly while the finger stays down, so the loss of the charge comes
    // from entering Attack and not from a release.
    player->changeState(State::Attack);  // the attack loses it...
    EXPECT_FLOAT_EQ(charge->curPower, 0);
    for (int i = 0; i < 10; ++i) {  // ...and dragging while attacking does not charge
        finger->moveTo({300.0f + static_cast<float>(i % 2), 520});
        run(1);
    }
    EXPECT_FLOAT_EQ(charge->curPower, 0);
    finger->release();
    run(1);
}

TEST_F(PlayerTest, AFullChargeMakesTheNextAttackThePowerAttack) {
    game::PowerCharge* charge = player->powerCharge.get();
    finger->press({270, 500});
    run(1);
    // The cap of 90 frames keeps the loop finite if the charge never fills. The assertion after it
    // then reports the failure.
    for (int i = 0; i < 90 && !charge->isFull; ++i) {
        finger->moveTo({300.0f + static_cast<float>(i % 2), 500});
        run(1);
    }
    ASSERT_TRUE(charge->isFull);
    EXPECT_FLOAT_EQ(charge->curPower, charge->maxPower);
    finger->release();
    run(1);
    ASSERT_EQ(player->curState, State::Attack);
    // The release reads the full charge before it is cleared. The animator gets the power attack's
    // index from weapon group 0, and the charge is spent in the same step.
    EXPECT_EQ(player->ani->getInteger("attackType"), player->weaponData.weaponGroups[0].power.aniIndex);
    EXPECT_FALSE(charge->isFull);
    // The animator needs some frames to move from its current state into the power attack, hence a
    // wait and not an immediate check.
    ASSERT_TRUE(runUntil([&] { return player->ani->currentStateIs("Base Layer.Fist_Power"); }, 1));
}

TEST_F(PlayerTest, TheChargeRingFillsWithTheChargeFlashesWhenFullAndTheReleaseGrowsWithIt) {
    game::PowerCharge* charge = player->powerCharge.get();
    game::ChargeRing* ring = player->gameObject()->getComponentInChildren<game::ChargeRing>();
    ASSERT_NE(ring, nullptr);
    const int n = ring->segmentTotal();
    ASSERT_GE(n, 8);
    EXPECT_EQ(ring->litSegments(), 0) << "nothing shows before a charge";
    // Drags for at most the given number of frames and stops as soon as the charge is full, so the
    // same helper makes a part charge with 12 and a full one with 120.
    auto drag = [&](int frames) {
        for (int i = 0; i < frames && !charge->isFull; ++i) {
            finger->moveTo({300.0f + static_cast<float>(i % 2), 500});
            run(1);
        }
    };
    finger->press({270, 500});
    run(1);
    drag(12);
    const float part = charge->curPower / charge->maxPower;
    // The bounds keep the colour checks below meaningful. Above 0.1 the first segment is lit, and
    // below 0.7 the last is still empty: with 8 segments, 0.7 lights at most 6.
    ASSERT_GT(part, 0.1f);
    ASSERT_LT(part, 0.7f);
    EXPECT_FLOAT_EQ(ring->shownFraction(), part);
    // A segment that is only partly reached counts as lit. A fraction of 0.3 on 8 segments is 2.4
    // and lights 3.
    EXPECT_EQ(ring->litSegments(), static_cast<int>(std::ceil(part * static_cast<float>(n))));
    EXPECT_EQ(ring->segmentColor(0), ring->fillColor);
    EXPECT_EQ(ring->segmentColor(n - 1), ring->emptyColor);
    EXPECT_FALSE(ring->flashing());

    // A hit costs the charge without a release.
    player->takeDamage(hit(1), {0, 0, 1});
    run(1);
    EXPECT_EQ(ring->litSegments(), 0);
    EXPECT_EQ(ring->releases(), 0);
    // The finger is lifted during the stagger, where a release does not attack, so the release
    // count is still 0 when the next part begins.
    finger->release();
    ASSERT_TRUE(runUntil([&] { return player->curState == State::Decision; }, 3));

    // A part charge released by an attack.
    finger->press({270, 500});
    run(1);
    drag(12);
    // Read before the release, because the attack empties the ring and the fraction would be gone.
    const float second = ring->shownFraction();
    finger->release();
    run(1);
    ASSERT_EQ(ring->releases(), 1);
    const int partBurst = ring->lastReleaseBurst();
    const float partVolume = ring->lastReleaseVolume();
    // The burst grows linearly from minBurst to maxBurst and is rounded to the nearest whole
    // number. With bounds of 10 and 50, a fraction of 0.4 would give 10 + 16 = 26.
    EXPECT_EQ(partBurst, ring->minBurst + static_cast<int>(std::lround((ring->maxBurst - ring->minBurst) * second)));
    ASSERT_TRUE(runUntil([&] { return player->curState == State::Decision; }, 3));

    // A full charge: every segment lit, flashing between two colours, and the largest release.
    finger->press({270, 500});
    run(1);
    drag(120);
    ASSERT_TRUE(charge->isFull);
    run(1);
    EXPECT_EQ(ring->litSegments(), n);
    EXPECT_TRUE(ring->flashing());
    // Colours are stored as arrays because a set needs an ordering. Exactly two entries after 30
    // frames means the ring switches hard between two colours, since a blend would leave more.
    std::set<std::array<float, 4>> colours;
    for (int i = 0; i < 30; ++i) {
        run(1);
        const engine::Color c = ring->segmentColor(0);
        colours.insert({c.r, c.g, c.b, c.a});
    }
    EXPECT_EQ(colours.size(), 2u) << "the full ring flashes";
    finger->release();
    run(1);
    ASSERT_EQ(ring->releases(), 2);
    EXPECT_EQ(ring->lastReleaseBurst(), ring->maxBurst);
    EXPECT_GT(ring->lastReleaseBurst(), partBurst);
    EXPECT_GT(ring->lastReleaseVolume(), partVolume);
    EXPECT_EQ(ring->litSegments(), 0);
}

// The ring copies the fighter's x and z but holds its own height, so the test moves the fighter
// along the ground, then lifts it, then kills it.
TEST_F(PlayerTest, TheGroundRingFollowsTheFighterOnTheGroundAndGoesWithItsDeath) {
    game::GroundRing* ring = player->gameObject()->getComponentInChildren<game::GroundRing>();
    ASSERT_NE(ring, nullptr) << "the player's template carries the ring";
    EXPECT_GE(ring->segmentTotal(), 12);
    EXPECT_TRUE(ring->shown());

    finger->press({270, 500});
    run(1);
    finger->moveTo({370, 500});
    runSeconds(0.5);
    const Vector3 at = player->transform().position();
    ASSERT_GT(at.x, 1.0f);
    EXPECT_NEAR(ring->ringPosition().x, at.x, 0.01f);
    EXPECT_NEAR(ring->ringPosition().z, at.z, 0.01f);
    EXPECT_NEAR(ring->ringPosition().y, ring->groundHeight, 1e-4f);
    finger->release();
    // The release above starts an attack, which can move the fighter. Two seconds let it finish
    // before the fighter is placed by hand.
    runSeconds(2);
    ASSERT_NE(player->curState, State::Attack);

    // Thrown up, the fighter leaves the ring on the ground under it.
    player->transform().setPosition(at + Vector3(0, 2.0f, 0));
    run(1);
    EXPECT_NEAR(ring->ringPosition().y, ring->groundHeight, 1e-4f);

    player->takeDamage(hit(player->stats->curHP + 50), {0, 0, 1});
    run(1);
    ASSERT_EQ(player->curState, State::DeadDown);
    EXPECT_FALSE(ring->shown()) << "a dead fighter is no longer marked";
}

// A release during the stagger is swallowed whole: it starts no attack and does not clear moveDir
// either. When the player returns to Decision, it therefore runs on to the left with no finger on
// the screen.
TEST_F(PlayerTest, ReleasingWhileStaggeredDoesNotAttackAndTheDragDirectionStays) {
    finger->press({270, 500});
    run(1);
    finger->moveTo({170, 500});
    run(1);
    player->takeDamage(hit(1), {0, 0, 1});
    ASSERT_EQ(player->curState, State::Damage);
    finger->release();
    run(1);
    EXPECT_EQ(player->curState, State::Damage);
    EXPECT_EQ(player->moveDir, Vector3(-1, 0, 0));
    ASSERT_TRUE(runUntil([&] { return player->curState == State::Decision; }, 3));
    run(5);
    EXPECT_LT(player->rigidBody->velocity().x, -1.0f) << "runs on in the last drag direction";
}

TEST_F(PlayerTest, TheHudSeesHitPointsClampedToZero) {
    std::vector<float> shown;
    player->_delegateSetHP = [&](float, float current) { shown.push_back(current); };
    player->takeDamage(hit(player->stats->curHP), {0, 0, 1});
    ASSERT_FALSE(shown.empty());
    // The first report is checked, so the value must already be right in the callback made by the
    // hit itself.
    EXPECT_FLOAT_EQ(shown.front(), 0);
}

TEST_F(PlayerTest, DeathWaitsInDeadAndReviveRestoresTheFighter) {
    int deathNotices = 0;
    player->_delegateWhenDead = [&] { ++deathNotices; };
    std::vector<float> hud;
    player->_delegateSetHP = [&](float, float current) { hud.push_back(current); };
    auto& states = watch(player);
    // The hit exceeds the remaining hit points by 50, so the value would be -50 without the clamp.
    player->takeDamage(hit(player->stats->curHP + 50), {0, 0, 1});
    EXPECT_FLOAT_EQ(hud.back(), 0) << "below 0 the HUD still shows 0";
    EXPECT_EQ(player->curState, State::DeadDown);
    EXPECT_FALSE(player->rigidBody->useGravity);
    EXPECT_FALSE(player->mainCollider->enabled());
    // DeadDown lasts three seconds. The checks at 2.9 and 3.1 seconds bracket its end, and the
    // notice must come with the step into Dead, once.
    runSeconds(2.9);
    EXPECT_EQ(deathNotices, 0);
    runSeconds(0.2);
    EXPECT_EQ(player->curState, State::Dead);
    EXPECT_EQ(deathNotices, 1);
    runSeconds(3);
    EXPECT_EQ(player->curState, State::Dead) << "waits for a revive";
    EXPECT_TRUE(player->gameObject());

    // Set below 1 before the revive, so that the fill to 1 has a limit to run into.
    player->comboPower->maxValue = 0.8f;
    const double revivedAt = scene.clock().time;
    player->characterRevive();
    EXPECT_EQ(player->curState, State::Revive);
    run(1);
    EXPECT_FLOAT_EQ(player->stats->curHP, player->stats->maxHP);
    EXPECT_FLOAT_EQ(hud.back(), player->stats->maxHP);
    EXPECT_TRUE(player->noDamageOn);
    EXPECT_TRUE(player->blink->isBlink);
    for (engine::MeshRenderer* part : skinParts())
        EXPECT_EQ(part->getMaterial(), player->blink->changeMat) << part->gameObject()->name << " blinks too";
    EXPECT_FLOAT_EQ(player->comboPower->curValue, 0.8f) << "1, clamped to maxValue";
    EXPECT_TRUE(player->rigidBody->useGravity);
    EXPECT_TRUE(player->mainCollider->enabled());
    EXPECT_EQ(player->curState, State::Getup);
    ASSERT_TRUE(runUntil([&] { return player->curState == State::Decision; }, 3));
    // The get-up has already used part of the time, so only the rest is run. If it took 1.5 s, 2.8
    // s remain. The 0.3 s beyond the window leave room for the blink, which stops at a switch and
    // not exactly at 4 s.
    runSeconds(revivedAt + 4.3 - scene.clock().time);  // past the 4 s window
    EXPECT_FALSE(player->noDamageOn);
    EXPECT_FALSE(player->blink->isBlink) << "the blink ends at its first switch after 4 s";
    // The lethal hit staggers into DeadDown, and dead() starts DeadDown again.
    const std::vector<State> expected{State::Damage, State::DeadDown, State::DeadDown, State::Dead,
                                      State::Revive, State::Getup, State::Decision};
    // Guards the copy of the first seven states below, which would read past the end of a shorter
    // list.
    ASSERT_GE(states.size(), expected.size());
    EXPECT_EQ(std::vector<State>(states.begin(), states.begin() + 7), expected);
}

// Every skin is built of many part renderers; the blink switches all of them together and puts each
// back on its own material, between phases and at the end.
TEST_F(PlayerTest, TheBlinkSwitchesEveryPartOfEverySkin) {
    auto* skins = player->gameObject()->getComponent<game::PlayerSkinChanger>();
    game::MeshBlink* blink = player->blink.get();
    ASSERT_NE(blink, nullptr);
    runSeconds(0.5);  // a switch waits for blinkTerm past the last one, which starts at 0
    for (int skin = 0; skin < static_cast<int>(skins->skinData.skin.size()); ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        skins->changeSkin(skin);
        // The frame lets the old model go before the parts are collected. Otherwise its renderers
        // could be counted with the new ones.
        run(1);
        const std::vector<engine::MeshRenderer*> parts = skinParts();
        ASSERT_GE(parts.size(), 10u) << "a real multi-part skin";
        EXPECT_EQ(blink->partCount(), parts.size());
        // Copies of the materials taken before the blink starts, since they are what each part has
        // to return to.
        std::vector<engine::Material> own;
        for (engine::MeshRenderer* p : parts) own.push_back(p->getMaterial());
        // Takes a function from part index to material, so one loop serves both phases: the shared
        // blink material, and each part's own.
        auto allAre = [&](auto materialOf) {
            for (size_t i = 0; i < parts.size(); ++i)
                if (!(parts[i]->getMaterial() == materialOf(i))) return false;
            return true;
        };
        auto blinkPhase = [&] { return allAre([&](size_t) { return blink->changeMat; }); };
        auto ownPhase = [&] { return allAre([&](size_t i) { return own[i]; }); };
        blink->blink(0.5f);
        EXPECT_TRUE(blinkPhase()) << "the first switch happens in the first step";
        // The wait ends as soon as a single part has left the blink material. The check after it
        // then demands that all parts have switched, so a switch spread over several frames fails
        // here.
        ASSERT_TRUE(runUntil([&] { return !blinkPhase(); }, 0.3));
        EXPECT_TRUE(ownPhase()) << "between phases every part wears its own material";
        ASSERT_TRUE(runUntil([&] { return !ownPhase(); }, 0.3));
        EXPECT_TRUE(blinkPhase());
        ASSERT_TRUE(runUntil([&] { return !blink->isBlink; }, 1));
        EXPECT_TRUE(ownPhase());
    }
}

TEST_F(PlayerTest, TheComboDrainsAfterItsDecreaseTimeByThePhysicsStep) {
    game::AddedPower* combo = player->comboPower.get();
    combo->decreaseTime = 2;
    combo->decreaseValue = 1;
    combo->decreaseSpeed = 0.5f;
    std::vector<std::pair<float, bool>> gauge;
    // The flag tells the gauge how to show a change: true when value is added, false while it
    // drains.
    combo->uiCallback = [&](float per, bool ani) { gauge.emplace_back(per, ani); };
    combo->addValue();
    combo->addValue();
    const float top = combo->curValue;
    EXPECT_FLOAT_EQ(top, 2 * combo->increaseValue);
    ASSERT_EQ(gauge.size(), 2u);
    EXPECT_TRUE(gauge.back().second);
    runSeconds(1.9);
    EXPECT_FLOAT_EQ(combo->curValue, top);
    runSeconds(0.2);
    EXPECT_LT(combo->curValue, top);
    EXPECT_FALSE(gauge.back().second);
    const float a = combo->curValue;
    run(1);
    if (combo->curValue > 0) {
        // One frame must hold a single physics step here. The loss per step is decreaseValue times
        // decreaseSpeed times the step, so a step of 0.02 s takes 0.01. The guard skips the check
        // when the value has already stopped at 0.
        EXPECT_NEAR(a - combo->curValue, 1 * 0.5f * scene.clock().fixedDeltaTime, 1e-5f);
    }
    runSeconds(1);
    EXPECT_FLOAT_EQ(combo->curValue, 0);
}

TEST_F(PlayerTest, AWeaponChangeKeepsTheSkinAndASkinChangeKeepsTheWeapons) {
    auto* weapons = player->gameObject()->getComponent<game::PlayerWeaponChanger>();
    auto* skins = player->gameObject()->getComponent<game::PlayerSkinChanger>();
    skins->changeSkin(3);
    run(1);
    // The reference turns false once its object is destroyed, which is how the test tells a kept
    // model from one rebuilt under the same name.
    engine::Ref<engine::GameObject> skin = player->ani->gameObject();
    EXPECT_EQ(skin->name, "Skin_Knight");
    weapons->changeWeapon(1, false);
    run(1);
    EXPECT_TRUE(skin) << "the weapon change kept the skin";
    EXPECT_EQ(player->ani->gameObject(), skin.get());
    // Weapon 1 fills the right hand only, while weapon 0 at the end puts one object in each hand.
    // The counts also show that the previous weapon's objects were removed.
    ASSERT_EQ(player->rightHand->childCount(), 1);
    EXPECT_EQ(player->leftHand->childCount(), 0);
    engine::Ref<engine::GameObject> sword = player->rightHand->child(0);
    EXPECT_EQ(player->curAttackIndex, 1);
    EXPECT_EQ(player->curAnimationEvent.get(), player->animationEventGroup->getAttackAniEvent(1));
    EXPECT_TRUE(player->weaponEvent);

    skins->changeSkin(5);
    run(1);
    EXPECT_FALSE(skin) << "the old model is gone";
    EXPECT_EQ(player->ani->gameObject()->name, "Skin_Cowboy");
    EXPECT_TRUE(sword) << "the skin change kept the weapon";
    // The hand holders move over to the new model's hand bones and take the weapons with them as
    // children. Left on the old model, they would be destroyed with it.
    EXPECT_EQ(player->rightHand->parent()->name, "Hand_R");
    EXPECT_EQ(player->leftHand->parent()->name, "Hand_L");
    EXPECT_TRUE(player->rightHand->isDescendantOf(player->ani->gameObject()));
    // The new model brings its own animator and callback, so the link to the player and the attack
    // speed have to be set again after each skin change.
    EXPECT_EQ(player->aniCallback->master.get(), player);
    EXPECT_FLOAT_EQ(player->ani->getFloat("attackSpeed"), player->playerAttackSpeed);
    EXPECT_EQ(player->eyeDir, Vector3(0, 0, 1));

    weapons->changeWeapon(0, false);
    run(1);
    EXPECT_FALSE(sword);
    EXPECT_EQ(player->rightHand->childCount(), 1);
    EXPECT_EQ(player->leftHand->childCount(), 1);
}

TEST_F(PlayerTest, FindNodeMatchesDirectChildrenOfDescendantsOnly) {
    engine::GameObject* root = scene.createObject("Root");
    engine::GameObject* a = scene.createObject("A", root);
    scene.createObject("Target", root);  // a direct child of the root: never matched
    engine::GameObject* b = scene.createObject("B", a);
    engine::GameObject* deep = scene.createObject("Target", b);
    engine::Ref<engine::GameObject> found;
    // The search looks at the children of the root's descendants, so Root/A/B/Target is found and
    // Root/Target is passed over. The result comes back through the reference, which stays empty
    // when nothing matches.
    player->findNode("Target", root, found);
    EXPECT_EQ(found.get(), deep);
    engine::Ref<engine::GameObject> none;
    player->findNode("Missing", root, none);
    EXPECT_FALSE(none);
}

TEST_F(PlayerTest, StopHaltsTheRunAndTheSteeringTouch) {
    finger->press({270, 500});
    run(1);
    finger->moveTo({270, 700});
    run(3);
    // The finger is still on the screen when stop is called. Clearing isDown detaches the player
    // from that touch, so the later release has nothing to act on.
    player->stop();
    EXPECT_FALSE(player->isDown);
    EXPECT_EQ(player->moveDir, Vector3(0.0f));
    finger->release();
    run(1);
    EXPECT_EQ(player->curState, State::Decision) << "the lifted finger no longer attacks";
}

}  // namespace

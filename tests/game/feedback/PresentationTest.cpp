/*
 * Exercises the effects that accompany a fight: slow motion, material blinking, trails, fighter
 * sounds and foot smoke. The slow motion and blink fixtures build their component by hand, and
 * their tests step frames until its flag drops, then check that the clock or the material is back
 * as it was. The sound test reads what the recording audio backend received, and the smoke tests
 * count the particle systems in the scene.
 */
#include "FeedbackFixture.h"
#include "combat/Character.h"
#include "combat/BulletTime.h"
#include "combat/CharacterEffect.h"
#include "combat/CharacterSound.h"
#include "combat/MeshBlink.h"
#include "combat/TrailManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/render/ParticleSystem.h"
#include "feedback/SoundManager.h"

using namespace engine;
using namespace game;

namespace feedback_test {
namespace {

class BulletTimeTest : public FeedbackTest {
protected:
    BulletTime* bullet = nullptr;
    void SetUp() override {
        FeedbackTest::SetUp();
        // Set before the component is added, because it takes its default step from the clock. The
        // value differs from the 0.02 behind the slow step, so the two can be told apart.
        scene.clock().fixedDeltaTime = 0.025f;
        GameObject* o = scene.createObject("BulletTime");
        bullet = o->addComponent<BulletTime>();
    }
};

TEST_F(BulletTimeTest, SlowMotionEasesBackToExactlyNormalTimeInRealSeconds) {
    EXPECT_EQ(BulletTime::instance.get(), bullet);
    EXPECT_FLOAT_EQ(bullet->defaultFixedDelta, 0.025f);
    bullet->startBulletTime();
    EXPECT_TRUE(bullet->isBulletTime);
    const float slowStep = scene.clock().fixedDeltaTime;
    // The slow step is 0.05 * 0.02 = 0.001. Scaling the saved 0.025 instead would give 0.00125 and
    // fail.
    EXPECT_NEAR(slowStep, 0.05f * 0.02f, 1e-6f);
    EXPECT_LT(scene.clock().timeScale, 0.06f);
    // Measured in unscaled time, since scaled time itself crawls during the effect.
    const double realStart = scene.clock().unscaledTime;
    int frames = 0;
    // The frame limit keeps a slow motion that never ends from hanging the test.
    while (bullet->isBulletTime && frames < 600) {
        run();
        ++frames;
        // The frame just run may have ended the effect and restored the clock, so the slow values
        // are checked only while the flag is still set.
        if (bullet->isBulletTime) {
            EXPECT_FLOAT_EQ(scene.clock().fixedDeltaTime, slowStep) << "the step keeps its slow value to the end";
            EXPECT_LT(scene.clock().timeScale, 0.99f);
        }
    }
    EXPECT_FALSE(bullet->isBulletTime);
    // Compared exactly: an easing that merely came close to 1 would leave the game running
    // slightly off speed.
    EXPECT_EQ(scene.clock().timeScale, 1.0f);
    EXPECT_EQ(scene.clock().fixedDeltaTime, 0.025f);
    EXPECT_NEAR(scene.clock().unscaledTime - realStart, 1.88, 2 * kFrame);
}

TEST_F(BulletTimeTest, ASecondStartDuringTheSlowMotionIsIgnoredAndWorksAfterIt) {
    bullet->startBulletTime();
    run(30);
    const float scale = scene.clock().timeScale;
    bullet->startBulletTime();
    // No frame runs between reading the scale and this check, so any difference would come from
    // the second start.
    EXPECT_EQ(scene.clock().timeScale, scale) << "not thrown back to the slow start";
    ASSERT_GE(runUntil([&] { return !bullet->isBulletTime; }), 0);
    bullet->startBulletTime();
    EXPECT_TRUE(bullet->isBulletTime);
    EXPECT_LT(scene.clock().timeScale, 0.1f);
}

TEST_F(BulletTimeTest, SlowMotionCutShortDoesNotLeaveTheGameSlow) {
    bullet->startBulletTime();
    run(10);
    // The clock belongs to the scene and outlives the component, so the component has to put both
    // values back when it is destroyed halfway.
    scene.destroy(bullet->gameObject());
    run();
    EXPECT_EQ(scene.clock().timeScale, 1.0f);
    EXPECT_EQ(scene.clock().fixedDeltaTime, 0.025f);
}

class BlinkTest : public FeedbackTest {
protected:
    MeshBlink* blink = nullptr;
    MeshRenderer* body = nullptr;
    Material own, flash;
    void SetUp() override {
        FeedbackTest::SetUp();
        // Moves scene time off zero, so a blink must measure its length from its own start and not
        // from the scene's.
        run(30);
        GameObject* player = scene.createObject("Player");
        GameObject* model = scene.createObject("Body", player);
        body = model->addComponent<MeshRenderer>();
        own.color = Color(0.2f, 0.4f, 0.9f, 1);
        flash.color = Color(1, 1, 1, 0.3f);
        // Has to come before setMesh, after which originalMat is expected to hold this material.
        body->setMaterial(own);
        blink = player->addComponent<MeshBlink>();
        blink->changeMat = flash;
        blink->blinkTerm = 0.1f;
        blink->setMesh(body);
    }
};

TEST_F(BlinkTest, BlinkAlternatesAndEndsOnTheModelsOwnMaterial) {
    EXPECT_EQ(blink->originalMat, own);
    const double start = scene.clock().time;
    blink->blink(1.0f);
    EXPECT_EQ(body->getMaterial(), flash) << "the first switch happens in the first step";
    // Starts at one because blink() has already made the first switch before any frame has run.
    int switches = 1;
    Material last = body->getMaterial();
    while (blink->isBlink) {
        run();
        if (!(body->getMaterial() == last)) ++switches;
        last = body->getMaterial();
        // Stops the loop if the blink never ends.
        ASSERT_LT(scene.clock().time - start, 3.0);
    }
    EXPECT_EQ(body->getMaterial(), own);
    EXPECT_GT(scene.clock().time - start, 1.0);
    // The length is checked only when a switch is due, so a blink of 1.0 can overrun by up to one
    // term of 0.1, plus frame rounding.
    EXPECT_LT(scene.clock().time - start, 1.0 + 0.1 + 2 * kFrame) << "ends at the first switch after the length";
    // One second at 0.1 per term gives about ten switches; nine leaves room for terms that stretch
    // to a whole frame.
    EXPECT_GE(switches, 9);
}

TEST_F(BlinkTest, ASecondBlinkIsIgnored) {
    blink->blink(0.5f);
    run(20);
    blink->blink(5.0f);
    // At sixty frames a second the limit of 120 is two seconds: enough for the first length of
    // 0.5, too short for the second of 5.
    ASSERT_GE(runUntil([&] { return !blink->isBlink; }, 120), 0) << "the first blink's length holds";
    EXPECT_EQ(body->getMaterial(), own);
}

TEST_F(BlinkTest, SwitchingThePlayerOffMidBlinkRestoresTheMaterial) {
    blink->blink(4.0f);
    // The checks follow without a frame in between, so switching off must itself end the blink and
    // restore the material.
    blink->gameObject()->setActive(false);
    EXPECT_FALSE(blink->isBlink);
    EXPECT_EQ(body->getMaterial(), own);
    blink->gameObject()->setActive(true);
    blink->blink(0.3f);
    EXPECT_TRUE(blink->isBlink);
}

TEST_F(FeedbackTest, TrailsTurnOnWithRandomDurationsAndOff) {
    GameObject* fighter = scene.createObject("Fighter");
    auto* trails = fighter->addComponent<TrailManager>();
    for (int i = 0; i < 4; ++i) {
        GameObject* t = spawn("templates/feedback/trail", fighter);
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->activeSelf());
        trails->trail.push_back(t->getComponent<TrailRenderer>());
    }
    trails->trailOn();
    for (const auto& t : trails->trail) {
        EXPECT_TRUE(t->gameObject()->activeSelf());
        EXPECT_GE(t->time, 0.3f);
        EXPECT_LE(t->time, 0.6f);
    }
    // Each trail draws its own duration; one draw shared by all of them would fail here.
    EXPECT_NE(trails->trail[0]->time, trails->trail[1]->time);
    trails->trailOff();
    for (const auto& t : trails->trail) EXPECT_FALSE(t->gameObject()->activeSelf());
    // The empty slot goes in front, so stopping at it instead of skipping it would leave the other
    // trails off. The loops below start at 1 to pass over it.
    trails->trail.insert(trails->trail.begin(), nullptr);
    trails->trailOn();  // an empty slot is skipped, the ones after it still turn on
    for (size_t i = 1; i < trails->trail.size(); ++i) {
        EXPECT_TRUE(trails->trail[i]->gameObject()->activeSelf()) << i;
        EXPECT_GE(trails->trail[i]->time, 0.3f);
    }
    trails->trailOff();
    for (size_t i = 1; i < trails->trail.size(); ++i) EXPECT_FALSE(trails->trail[i]->gameObject()->activeSelf()) << i;
}

TEST_F(FeedbackTest, FighterSoundsGoThroughTheSoundManager) {
    spawn("templates/feedback/sound_manager");
    GameObject* fighter = scene.createObject("Fighter");
    // Kept inactive until the sounds are assigned, so the component first becomes active with its
    // fields filled.
    fighter->setActive(false);
    auto* sounds = fighter->addComponent<CharacterSound>();
    sounds->footL = SoundInfo{SoundLibrary::find("footstep"), 0.5f};
    sounds->footR = SoundInfo{SoundLibrary::find("footstep"), 0.6f};
    sounds->dead = SoundInfo{SoundLibrary::find("dead"), 1};
    fighter->setActive(true);
    auto& rec = *scene.system<AudioSystem>().recorder();
    // Drops earlier records, so that index 0 is the left foot, 1 the right foot and 2 the death
    // sound.
    rec.clear();
    sounds->playFootL();
    sounds->playFootR();
    sounds->playScream();  // no clip: nothing
    sounds->playDead();
    ASSERT_EQ(rec.records().size(), 3u);
    EXPECT_FLOAT_EQ(rec.records()[1].volume, 0.6f);
    EXPECT_EQ(rec.records()[2].clip, "dead");
    // The method is found by its name, and the result of 1 means one receiver took the message.
    EXPECT_EQ(fighter->sendMessage("playFootL"), 1) << "bindable by animation events";
}

TEST_F(FeedbackTest, FootSmokeAppearsAtTheFighterWithNoRotationAndEndsItself) {
    GameObject* fighter = scene.createObject("Fighter");
    fighter->setActive(false);
    fighter->addComponent<Character>();
    fighter->transform().setPosition(Vector3(2, 0, 5));
    // Turned by 90 degrees so that a smoke copying the fighter's rotation would fail the identity
    // check below.
    fighter->transform().setEulerAngles(Vector3(0, 90, 0));
    GameObject* model = scene.createObject("Model", fighter);
    // Raised by 1 to tell the two objects apart: smoke placed at the model would be at (2, 1, 5),
    // not at the fighter's (2, 0, 5).
    model->transform().setLocalPosition(Vector3(0, 1, 0));
    auto* effect = model->addComponent<CharacterEffect>();
    effect->footSmoke = TemplateStore::get("templates/feedback/foot_smoke");
    fighter->setActive(true);
    ASSERT_TRUE(effect->master);
    const size_t before = scene.findComponents<ParticleSystem>().size();
    effect->makeFootSmoke();
    auto smokes = scene.findComponents<ParticleSystem>();
    ASSERT_EQ(smokes.size(), before + 1);
    ParticleSystem* smoke = smokes.back();
    EXPECT_EQ(smoke->transform().position(), Vector3(2, 0, 5));
    EXPECT_LT(angleBetween(smoke->transform().rotation(), Quaternion(1, 0, 0, 0)), 1e-4f);
    // The raw pointer must not be used once the effect has ended itself; the Ref can still be
    // asked.
    Ref<ParticleSystem> ref = smoke;
    runSeconds(2);
    EXPECT_FALSE(ref) << "the effect ends itself";
}

TEST_F(FeedbackTest, FootSmokeWithoutAFighterOrEffectDoesNothing) {
    GameObject* loose = scene.createObject("Loose");
    auto* effect = loose->addComponent<CharacterEffect>();
    effect->footSmoke = TemplateStore::get("templates/feedback/foot_smoke");
    // Here the template is set but there is no Character to place the smoke at; the second call
    // has neither.
    effect->makeFootSmoke();
    effect->footSmoke = nullptr;
    effect->makeFootSmoke();
    EXPECT_TRUE(scene.findComponents<ParticleSystem>().empty());
}

}  // namespace
}  // namespace feedback_test

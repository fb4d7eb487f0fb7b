/*
 * Checks particle effects, trails and world text by advancing a small scene in fixed frames and
 * reading back counts, particle state and the geometry gathered for rendering. The fixture
 * supplies the scene, the frame stepping and a preconfigured effect. Two tests set the emission
 * rate to zero and call emit and simulate themselves, so that their numbers depend only on the
 * time they pass in; the others let the scene's clock drive the components. Where rendered output
 * matters, a camera is added and the scene is stepped before buildWorld fills the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// GoogleTest constructs this anew for each test, so objects, clock and particles do not carry over
// from one test to the next.
class EffectsTest : public ::testing::Test {
protected:
    // Sixty frames make one second of scene time, which is how the frame counts in the tests turn
    // into seconds.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) scene.frame(1.0 / 60.0);
    }
    // Equal bounds fix the lifetime at 0.5 s and the cycle lasts 1 s, so tests can work out when
    // particles die. The returned pointer is a component of an object in the scene and must not be
    // used once that object is destroyed.
    ParticleSystem* effect(bool looping, float rate) {
        GameObject* o = scene.createObject("Effect");
        auto* ps = o->addComponent<ParticleSystem>();
        ps->looping = looping;
        ps->rateOverTime = rate;
        ps->startLifetime = Vector2(0.5f, 0.5f);
        ps->duration = 1;
        return ps;
    }
    Scene scene;
};

TEST_F(EffectsTest, RateAndBurstsEmitTheRightNumbers) {
    ParticleSystem* ps = effect(true, 30);
    // Five seconds outlast the two seconds played, so no particle dies and the count equals the
    // number emitted. The limit of 1000 is far above the 84 expected.
    ps->startLifetime = Vector2(5, 5);
    ps->maxParticles = 1000;
    ps->bursts = {ParticleBurst{0.5f, 12}};
    step(60);
    // One second at 30 per second gives 30, plus the burst of 12 at 0.5 s: 42. The tolerance
    // allows for a particle falling just on either side of the last frame.
    EXPECT_NEAR(ps->particleCount(), 30 + 12, 1);
    step(60);
    EXPECT_NEAR(ps->particleCount(), 2 * (30 + 12), 2) << "the burst repeats each cycle of a looping effect";
    ps->setEmissionRate(0);
    EXPECT_FLOAT_EQ(ps->emissionRate(), 0);
}

TEST_F(EffectsTest, ParticlesAgeSizeAndColourOverTheirLife) {
    ParticleSystem* ps = effect(true, 0);
    ps->startSize = Vector2(1, 1);
    ps->sizeOverLife = Vector2(1, 0);
    ps->startColor = Color(1, 0, 0, 1);
    ps->endColor = Color(0, 0, 1, 0);
    ps->emit(5);
    ASSERT_EQ(ps->particleCount(), 5);
    // Half of the 0.5 s lifetime, so size, red and alpha, which each run from 1 to 0, are all
    // expected at 0.5.
    ps->simulate(0.25f);
    const auto& p = ps->particles().front();
    EXPECT_NEAR(ps->sizeOf(p), 0.5f, 1e-4);
    EXPECT_NEAR(ps->colorOf(p).r, 0.5f, 1e-4);
    EXPECT_NEAR(ps->colorOf(p).a, 0.5f, 1e-4);
    // The age reaches 0.55 s, past the lifetime. The reference p points into the particle list and
    // must not be read after this call.
    ps->simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 0) << "particles die at the end of their lifetime";
}

// Each step ages every particle, drops those past their lifetime and moves the rest, which keep
// their order. With lifetimes spread out, deaths fall anywhere in the list: first, in runs, between
// survivors, last, or everyone at once. A reference step from each snapshot must match to the bit.
TEST_F(EffectsTest, AStepDropsTheDeadWhereverTheyLieAndMovesTheRestInOrder) {
    // The lifetime holds the lower and upper bound of the spread; dt is the length in seconds of
    // each of the steps.
    struct Case {
        const char* what;
        Vector2 lifetime;
        float gravity, drag, dt;
        int steps;
    };
    // Time played against lifetime decides who dies: 40 steps of 1/60 s are about 0.67 s, past the
    // longest life of 0.5 s, while 20 such steps are 0.33 s, well short of 5 s.
    const Case cases[] = {
        {"lifetimes spread, gravity and drag", {0.02f, 0.5f}, 1.5f, 0.8f, 1.0f / 60, 40},
        {"lifetimes spread, neither", {0.02f, 0.5f}, 0.0f, 0.0f, 1.0f / 60, 40},
        {"long steps that kill many at once", {0.05f, 0.6f}, 0.5f, 2.0f, 0.11f, 8},
        {"nobody dies", {5.0f, 6.0f}, 1.0f, 0.3f, 1.0f / 60, 20},
        {"everyone dies in one step", {0.1f, 0.2f}, 1.0f, 0.0f, 0.5f, 1},
    };
    for (const Case& k : cases) {
        ParticleSystem* ps = effect(true, 0);
        ps->startLifetime = k.lifetime;
        ps->gravity = k.gravity;
        ps->drag = k.drag;
        ps->emit(120);
        ASSERT_EQ(ps->particleCount(), 120) << k.what;
        int deaths = 0;
        for (int s = 0; s < k.steps; ++s) {
            std::vector<ParticleSystem::Particle> expected;
            // Each particle is copied, before simulate runs, so the reference works on the same
            // starting state without touching the effect.
            for (ParticleSystem::Particle p : ps->particles()) {
                p.age += k.dt;
                // A particle whose age exactly equals its lifetime is already dead, and it is
                // dropped before any movement.
                if (p.age >= p.lifetime) continue;
                // Gravity comes first, then drag, then the move with the new velocity. Another
                // order would give other bits and fail the exact comparisons below.
                p.velocity.y += -9.81f * k.gravity * k.dt;
                // The clamp keeps a large drag times dt from reversing the velocity. With drag 2
                // and dt 0.11 the factor is 0.78.
                p.velocity *= std::max(0.0f, 1.0f - k.drag * k.dt);
                p.position += p.velocity * k.dt;
                expected.push_back(p);
            }
            deaths += ps->particleCount() - static_cast<int>(expected.size());
            ps->simulate(k.dt);
            const auto& got = ps->particles();
            // Stops the test on a mismatch, since the loop below indexes both lists by the size of
            // one.
            ASSERT_EQ(got.size(), expected.size()) << k.what << ", step " << s;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].position, expected[i].position) << k.what << ", step " << s << ", particle " << i;
                EXPECT_EQ(got[i].velocity, expected[i].velocity) << k.what << ", step " << s << ", particle " << i;
                EXPECT_EQ(got[i].age, expected[i].age) << k.what << ", step " << s << ", particle " << i;
                EXPECT_EQ(got[i].lifetime, expected[i].lifetime) << k.what << ", step " << s << ", particle " << i;
                EXPECT_EQ(got[i].size, expected[i].size) << k.what << ", step " << s << ", particle " << i;
            }
        }
        // Guards against a case that passes without exercising removal; only the case with
        // lifetimes of 5 to 6 s is exempt.
        if (k.lifetime.y < 1) EXPECT_GT(deaths, 0) << k.what;
        scene.destroy(ps->gameObject());
        step(1);
    }
}

TEST_F(EffectsTest, StopLetsParticlesLiveOutThenNotPlaying) {
    ParticleSystem* ps = effect(true, 60);
    // Half a second of emission, so particles are alive when the effect is stopped.
    step(30);
    EXPECT_TRUE(ps->isPlaying());
    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
    const int alive = ps->particleCount();
    step(1);
    EXPECT_LE(ps->particleCount(), alive);
    // With the single frame before it, this makes 41 frames or about 0.68 s since the stop, longer
    // than the 0.5 s the youngest particle can live.
    step(40);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->play();
    step(10);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(EffectsTest, AnEffectThatEndsItselfDestroysItsObject) {
    ParticleSystem* ps = effect(false, 20);
    ps->destroyOnFinish = true;
    // The reference tests false once the object is gone, so it can be checked after the effect has
    // destroyed itself, when ps can no longer be used.
    Ref<GameObject> object = ps->gameObject();
    step(60);
    EXPECT_TRUE(object) << "still emitting or particles alive";
    step(40);
    EXPECT_FALSE(object) << "one cycle of 1 s plus the 0.5 s lifetime";
}

TEST_F(EffectsTest, TimeScaleZeroFreezesEffects) {
    ParticleSystem* ps = effect(true, 30);
    step(10);
    const int n = ps->particleCount();
    scene.clock().timeScale = 0;
    // At normal speed this half second would both emit new particles and age the existing ones to
    // death; an unchanged count needs both to stand still.
    step(30);
    EXPECT_EQ(ps->particleCount(), n);
}

TEST_F(EffectsTest, TrailsKeepTheirDurationAndClearWhenSwitchedOff) {
    GameObject* o = scene.createObject("Blade");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 0.25f;
    for (int i = 0; i < 60; ++i) {
        o->transform().setPosition({i * 0.1f, 0, 0});
        step(1);
    }
    // A quarter second holds about 15 frames, and the bounds leave room for points at either edge.
    // The last position written is 59 * 0.1 = 5.9.
    ASSERT_GE(trail->points().size(), 14u);
    EXPECT_LE(trail->points().size(), 17u) << "0.25 s of points at 60 frames per second";
    EXPECT_NEAR(trail->points().back().position.x, 5.9f, 1e-4);
    EXPECT_GE(trail->points().front().time, scene.clock().time - 0.25 - 1e-6);

    GameObject* cam = scene.createObject("Camera");
    cam->transform().setPosition({3, 0, -10});
    cam->addComponent<Camera>();
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    ASSERT_FALSE(frame.trails.empty());
    // The newest end is wide, the oldest narrows to endWidth.
    const auto& head = frame.trails.back();
    // This compares opacity: the newest end, at the back of the list, has the higher alpha.
    EXPECT_GT(head.color.a, frame.trails.front().color.a);

    // The points are gone at once, with no frame in between. After switching on again one frame
    // gives exactly one point, so no segment joins the old place to the new.
    o->setActive(false);
    EXPECT_TRUE(trail->points().empty());
    o->setActive(true);
    step(1);
    EXPECT_EQ(trail->points().size(), 1u);
    trail->emitting = false;
    // Half a second, twice the trail's duration: the remaining point ages out and the movement
    // adds none while emitting is off.
    for (int i = 0; i < 30; ++i) {
        o->transform().translate({0.1f, 0, 0});
        step(1);
    }
    EXPECT_TRUE(trail->points().empty());
}

TEST_F(EffectsTest, ParticlesTrailsAndWorldTextReachTheFrame) {
    GameObject* cam = scene.createObject("Camera");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<Camera>();
    ParticleSystem* sparks = effect(true, 60);
    sparks->additive = true;
    // Needed for the plain particle list, as the sparks go to the additive one.
    effect(true, 60);
    GameObject* label = scene.createObject("Multiplier");
    auto* text = label->addComponent<TextMesh>();
    text->setText("x15");
    step(20);
    RenderFrame frame;
    scene.system<RenderWorld>().buildWorld(frame);
    EXPECT_FALSE(frame.particles.empty());
    EXPECT_FALSE(frame.additiveParticles.empty());
    // Only the text check depends on a usable font, so the particle checks above run everywhere.
    if (GlyphAtlas::shared().available()) {
        // Outline and fill quads of three glyphs, six vertices each.
        EXPECT_EQ(frame.worldText.size(), 2u * 3u * 6u);
    }
}

}  // namespace

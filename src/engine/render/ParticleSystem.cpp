/*
 * Runs a particle effect on the CPU and registers it with the scene's RenderWorld while it is
 * enabled. Each update passes the frame's time step to simulate, which emits first, then ages and
 * moves the particles, then checks whether the effect has ended. Steady emission, bursts and
 * direct emit calls all go through spawn, which alone enforces the particle limit. Two flags carry
 * the state: one says new particles are still coming, the other stays set until the last one has
 * died. Seeding and burst sorting in awake must come before any simulation.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"

namespace engine {

KNOCKOUT_COMPONENT(ParticleSystem);

namespace {
// Effects draw their randomness from their own generators, seeded in creation order, so that
// cosmetic particles never shift the game's random sequence.
uint32_t nextSeed() {
    static uint32_t counter = 0x9E3779B9u;
    counter = counter * 1664525u + 1013904223u;
    // The low bit is forced on because random01 only shifts and xors its state: a zero seed would
    // stay zero and yield 0 forever.
    return counter | 1u;
}
}  // namespace

// A value that is not a string fails just like an unknown name, and out keeps what it held.
void FieldCodec<ParticleShape>::read(const nlohmann::json& j, ParticleShape& out, ReadContext& ctx) {
    const std::string s = j.is_string() ? j.get<std::string>() : "";
    if (s == "sphere") out = ParticleShape::Sphere;
    else if (s == "hemisphere") out = ParticleShape::Hemisphere;
    else if (s == "cone") out = ParticleShape::Cone;
    else if (s == "ring") out = ParticleShape::Ring;
    else ctx.fail("expected a shape: sphere, hemisphere, cone or ring");
}

nlohmann::json FieldCodec<ParticleShape>::write(const ParticleShape& s) {
    switch (s) {
        case ParticleShape::Sphere: return "sphere";
        case ParticleShape::Hemisphere: return "hemisphere";
        case ParticleShape::Cone: return "cone";
        case ParticleShape::Ring: return "ring";
    }
    return "sphere";
}

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
    r.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("endColor", &ParticleSystem::endColor)
        .field("sizeOverLife", &ParticleSystem::sizeOverLife)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shape", &ParticleSystem::shape)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("gravity", &ParticleSystem::gravity)
        .field("drag", &ParticleSystem::drag)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("worldSpace", &ParticleSystem::worldSpace)
        .field("additive", &ParticleSystem::additive)
        .field("destroyOnFinish", &ParticleSystem::destroyOnFinish);
}

// The top 24 bits divided by 2^24 give a value from 0 up to but not including 1; 24 bits is what a
// float holds exactly, so nothing rounds up to 1.
float ParticleSystem::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::awake() {
    rng_ = nextSeed();
    // simulate walks the bursts with a single forward index, so they must be in time order; the
    // stable sort keeps bursts of equal time in their listed order.
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, 10000)));
}

void ParticleSystem::onEnable() {
    scene()->system<RenderWorld>().particles.add(this);
    if (playOnAwake) play(false);
}

// Sets the flags directly instead of going through finishIfDone, so disabling an effect does not
// trigger destroyOnFinish.
void ParticleSystem::onDisable() {
    scene()->system<RenderWorld>().particles.remove(this);
    clear();
    playing_ = emitting_ = false;
}

// Particles still alive from an earlier run are kept; only the cycle's timing starts over.
void ParticleSystem::play(bool withChildren) {
    elapsed_ = 0;
    emitAccumulator_ = 0;
    nextBurst_ = 0;
    playing_ = emitting_ = true;
    finishedOnce_ = false;
    if (withChildren && gameObject())
        for (ParticleSystem* p : gameObject()->getComponentsInChildren<ParticleSystem>())
            if (p != this) p->play(false);
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    emitting_ = false;
    if (clearParticles) clear();
    if (withChildren && gameObject())
        for (ParticleSystem* p : gameObject()->getComponentsInChildren<ParticleSystem>())
            if (p != this) p->stop(false, clearParticles);
    // Lets an effect with no particles left end at once instead of at the next simulate.
    finishIfDone();
}

void ParticleSystem::clear() { particles_.clear(); }

// Works without a running cycle: setting playing_ lets finishIfDone end the effect once these
// particles have died.
void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
    if (count > 0) playing_ = true;
}

void ParticleSystem::spawn() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Vector3 dir;
    switch (shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // A uniform height with a uniform angle spreads directions evenly over the sphere,
            // without crowding at the poles.
            const float z = random01() * 2 - 1, a = random01() * 6.2831853f, r = std::sqrt(1 - z * z);
            dir = Vector3(r * std::cos(a), z, r * std::sin(a));
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            break;
        }
        case ParticleShape::Cone: {
            // The square root spreads directions evenly over the cone's disc instead of bunching
            // them at the axis. With coneAngle 25 and a draw of 0.25, spread is 0.466 * 0.5 =
            // 0.233, about 13 degrees off the axis.
            const float spread = std::tan(coneAngle * kDeg2Rad) * std::sqrt(random01()), a = random01() * 6.2831853f;
            dir = glm::normalize(Vector3(spread * std::cos(a), 1, spread * std::sin(a)));
            break;
        }
        case ParticleShape::Ring: {
            const float a = random01() * 6.2831853f;
            dir = Vector3(std::cos(a), 0, std::sin(a));
            break;
        }
    }
    auto pick = [this](Vector2 range) { return range.x + (range.y - range.x) * random01(); };
    Particle p;
    const Vector3 localPos = dir * shapeRadius;
    const Vector3 localVel = dir * pick(startSpeed);
    // World-space particles are converted once, at birth, so later movement of the object leaves
    // them alone. The velocity takes only the object's rotation.
    if (worldSpace && gameObject()) {
        p.position = transform().transformPoint(localPos);
        p.velocity = transform().rotation() * localVel;
    } else {
        p.position = localPos;
        p.velocity = localVel;
    }
    p.age = 0;
    // The lower bound keeps sizeOf and colorOf from dividing by zero.
    p.lifetime = std::max(0.01f, pick(startLifetime));
    p.size = pick(startSize);
    particles_.push_back(p);
}

float ParticleSystem::sizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * (sizeOverLife.x + (sizeOverLife.y - sizeOverLife.x) * t);
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return startColor + (endColor - startColor) * t;
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return;
    if (emitting_) {
        const float cycle = std::max(duration, 0.01f);
        elapsed_ += dt;
        emitAccumulator_ += rateOverTime * dt;
        // The fraction left over carries into the next step: at 10 per second and steps of 0.016
        // s, the seventh step reaches 1.12, spawns one and keeps 0.12. At the particle limit the
        // count is still used up, so no backlog builds.
        while (emitAccumulator_ >= 1) {
            spawn();
            emitAccumulator_ -= 1;
        }
        // One long step may span several cycles. With a looping duration of 1 and elapsed_ at 2.5,
        // the full burst list fires twice, then the bursts up to 0.5. Bursts timed after the
        // cycle's end never fire.
        for (;;) {
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(elapsed_, cycle)) {
                emit(bursts[nextBurst_].count);
                ++nextBurst_;
            }
            if (elapsed_ < cycle) break;
            if (!looping) {
                emitting_ = false;
                break;
            }
            elapsed_ -= cycle;
            nextBurst_ = 0;
        }
    }
    const float gravityStep = -9.81f * gravity * dt;
    // Clamped at zero so that strong drag over a long step stops a particle instead of reversing
    // it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    size_t w = 0;
    const size_t n = particles_.size();
    // Taken only after emission, since spawning can reallocate the vector.
    Particle* ps = particles_.data();
    // Stepped where they lie; a particle moves down only once one before it has died.
    for (size_t i = 0; i < n; ++i) {
        Particle& p = ps[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y += gravityStep;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        if (w != i) ps[w] = p;
        ++w;
    }
    if (w != n) particles_.resize(w);
    finishIfDone();
}

void ParticleSystem::finishIfDone() {
    if (emitting_ || !particles_.empty() || !playing_) return;
    playing_ = false;
    // finishedOnce_ stops a later emit from requesting destruction a second time; play resets it.
    if (destroyOnFinish && !finishedOnce_ && scene()) {
        finishedOnce_ = true;
        scene()->destroy(gameObject());
    }
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

}  // namespace engine

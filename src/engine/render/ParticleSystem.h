#pragma once
// A particle effect, simulated on the CPU every frame with the scaled time step (headless too, so
// game logic may rely on isPlaying and on effects that end themselves) and drawn as soft round
// billboards, all effects of one blend mode in one instanced draw.
//
// Emission: rateOverTime particles per second while emitting, plus bursts at times within each cycle
// of `duration`; a non-looping effect stops emitting after one cycle, and with destroyOnFinish its
// object is destroyed once its last particle has died. Each particle starts with a random lifetime,
// speed and size from the [min, max] ranges, in a random direction of the shape, and its size and
// colour move from the start to the end values over its life.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

struct ParticleBurst {
    float time = 0;
    int count = 10;
    static void reflect(Reflector<ParticleBurst>& r) {
        r.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
    }
};

enum class ParticleShape { Sphere, Hemisphere, Cone, Ring };

template <> struct FieldCodec<ParticleShape> {
    static void read(const nlohmann::json& j, ParticleShape& out, ReadContext& ctx);
    static void remap(ParticleShape&, const RemapContext&) {}
    static nlohmann::json write(const ParticleShape& s);
};

class ParticleSystem : public Component {
public:
    float duration = 1;
    bool looping = true;
    bool playOnAwake = true;
    Vector2 startLifetime{0.5f, 1.0f};
    Vector2 startSpeed{1.0f, 2.0f};
    Vector2 startSize{0.2f, 0.3f};
    Color startColor{1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    // Size multiplier at the start and at the end of a particle's life.
    Vector2 sizeOverLife{1.0f, 0.2f};
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    // Half-angle of the cone shape in degrees, around the object's up axis.
    float coneAngle = 25;
    float gravity = 0;
    // Velocity lost per second, as a fraction.
    float drag = 0;
    int maxParticles = 200;
    // World: particles stay where they were emitted; local: they move with the object.
    bool worldSpace = true;
    bool additive = false;
    bool destroyOnFinish = false;

    static void reflect(Reflector<ParticleSystem>& r);

    // Starts (or restarts) a cycle; children's effects play too.
    void play(bool withChildren = true);
    // Stops emitting; particles alive live out their lives. clear also removes them.
    void stop(bool withChildren = true, bool clear = false);
    void clear();
    // Emitting, or particles still alive after play().
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    void emit(int count);
    void setEmissionRate(float perSecond) { rateOverTime = perSecond; }
    float emissionRate() const { return rateOverTime; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // The current size and colour of a particle.
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    // Advances the simulation by dt seconds (update() does it with the scaled step).
    void simulate(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void spawn();
    float random01();
    void finishIfDone();

    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitAccumulator_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool finishedOnce_ = false;
    uint32_t rng_ = 0;
};

}  // namespace engine

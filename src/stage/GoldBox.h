#pragma once
// The stage-mode reward: it falls into the reward area when the enemies are cleared (the "fall"
// animation with its "fallCollision" and "completeFall" events), shows a multiplier from x1 to x10
// that changes every half second, and when the player knocks it open after it has landed it bursts
// into 15 coins per multiplier step (each credited at once) and, 1 s later, starts the stage-end
// dance.
#include "combat/Base.h"
#include "engine/time/Routine.h"
#include "feedback/SoundInfo.h"

namespace engine {
class Animator;
class ParticleSystem;
class Rigidbody;
class TextMesh;
}  // namespace engine

namespace game {

class DroppedCoin;

class GoldBox : public Base {
public:
    static constexpr int kCoinsPerStep = 15;
    static constexpr int kMaxMultiple = 10;
    static constexpr float kChangeSeconds = 0.5f;
    static constexpr float kCoinSpread = 4.0f;
    static constexpr float kFinishSeconds = 1.0f;
    static constexpr float kLandedMass = 100.0f;
    static constexpr float kLandedDrag = 10.0f;

    engine::Ref<engine::GameObject> cover;
    engine::Ref<DroppedCoin> coinTemplate;
    SoundInfo sound;
    engine::Ref<engine::ParticleSystem> fx;
    engine::Ref<engine::TextMesh> textMultiple;
    engine::Ref<engine::ParticleSystem> fallFX;
    SoundInfo soundCollision;
    engine::Ref<engine::Animator> ani;
    engine::Ref<engine::Rigidbody> rbody;
    bool done = false;
    bool fallDone = false;
    int multiple = 1;
    float lastChange = 0;

    static void reflect(engine::Reflector<GoldBox>& r);

    void awake() override;
    void update() override;

    void startFall();
    // Animation events of the fall: ground contact, and the end of the fall.
    void fallCollision();
    void completeFall();

    bool takeDamage(Damage damage, engine::Vector3 damageDir) override;
    void genCoin();
    engine::Routine OnFinish();
};

}  // namespace game

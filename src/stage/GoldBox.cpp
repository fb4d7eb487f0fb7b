/*
 * Takes the box from its fall to the coin burst and the closing dance. startFall clears fallDone
 * and triggers the animation; fallCollision makes the body heavy, and completeFall freezes it and
 * sets fallDone, which takeDamage requires. Until done is set, update keeps rerolling the
 * multiplier that genCoin reads.
 */
#include "stage/GoldBox.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/GxCam.h"
#include "feedback/SoundManager.h"
#include "stage/DroppedCoin.h"
#include "stage/FinishFlag.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(GoldBox);

void GoldBox::reflect(engine::Reflector<GoldBox>& r) {
    r.base<Base>()
        .field("cover", &GoldBox::cover)
        .field("coinTemplate", &GoldBox::coinTemplate)
        .field("sound", &GoldBox::sound)
        .field("fx", &GoldBox::fx)
        .field("textMultiple", &GoldBox::textMultiple)
        .field("fallFX", &GoldBox::fallFX)
        .field("soundCollision", &GoldBox::soundCollision)
        .method("startFall", &GoldBox::startFall)
        .method("fallCollision", &GoldBox::fallCollision)
        .method("completeFall", &GoldBox::completeFall)
        .method("genCoin", &GoldBox::genCoin);
}

namespace {
void play(const SoundInfo& s) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(s);
}
}  // namespace

void GoldBox::awake() {
    ani = getComponent<engine::Animator>();
    rbody = getComponent<engine::Rigidbody>();
}

void GoldBox::update() {
    if (done) return;
    const float now = static_cast<float>(engine::Time::time());
    if (now <= lastChange + kChangeSeconds) return;
    lastChange = now;
    // The upper bound is exclusive, so the + 1 lets x10 come up.
    multiple = engine::Random::range(1, kMaxMultiple + 1);
    if (engine::TextMesh* text = textMultiple.get()) text->setText("x" + std::to_string(multiple));
}

void GoldBox::startFall() {
    fallDone = false;
    if (engine::Animator* a = ani.get()) a->setTrigger("fall");
}

void GoldBox::fallCollision() {
    if (engine::Rigidbody* body = rbody.get()) {
        // The higher mass and drag damp the body between ground contact and completeFall, which
        // then locks it.
        body->mass = kLandedMass;
        body->angularDrag = kLandedDrag;
        body->drag = kLandedDrag;
    }
    if (engine::ParticleSystem* p = fallFX.get()) p->play();
    play(soundCollision);
    if (GxCam* cam = GxCam::instance.get()) cam->shake();
}

void GoldBox::completeFall() {
    if (engine::Rigidbody* body = rbody.get()) body->constraints = engine::FreezeAll;
    fallDone = true;
}

// Returns false until the box has landed and again once it is open. In between, a hit that is not
// a knock-down returns true but leaves the box closed.
bool GoldBox::takeDamage(Damage damage, Vector3) {
    if (done || !fallDone) return false;
    if (damage.damageEffect != DamageEffect::Down) return true;
    play(sound);
    if (engine::ParticleSystem* p = fx.get()) p->play();
    if (engine::GameObject* lid = cover.get()) lid->setActive(false);
    // Pays out the multiplier held at this moment; done then stops update, so no later reroll
    // changes the text.
    genCoin();
    done = true;
    startRoutine("OnFinish", OnFinish());
    return true;
}

// A multiplier of 4 gives 4 * 15 = 60 coins, each offset by up to 4 units on x and on z. Without a
// template nothing is dropped or credited, yet the box still opens and finishes.
void GoldBox::genCoin() {
    const int n = multiple * kCoinsPerStep;
    const DroppedCoin* proto = coinTemplate.get();
    if (n <= 0 || !proto) return;
    const Vector3 origin = transform().position();
    for (int i = 0; i < n; ++i) {
        const float x = engine::Random::range(-kCoinSpread, kCoinSpread);
        const float z = engine::Random::range(-kCoinSpread, kCoinSpread);
        const Vector3 at = origin + Vector3(x, 0, z);
        engine::GameObject* copy = scene()->instantiate(*proto->gameObject(), at, engine::Quaternion(1, 0, 0, 0));
        // The two flags credit the coin at once and make it destroy itself at the top, since these
        // copies belong to no pool.
        if (DroppedCoin* coin = copy->getComponent<DroppedCoin>()) coin->rise(at, true, true);
    }
}

// takeDamage sets done before starting this, so a hit during the wait cannot start a second dance.
engine::Routine GoldBox::OnFinish() {
    co_await engine::seconds(kFinishSeconds);
    startDanceScene();
    gameObject()->setActive(false);
}

}  // namespace game

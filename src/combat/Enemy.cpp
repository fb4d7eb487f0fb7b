#include "combat/Enemy.h"

#include "combat/Stats.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#if __has_include("stage/Stage.h")
#include "stage/Stage.h"
#define KNOCKOUT_HAS_STAGE 1
#endif
#if __has_include("stage/CoinDropManager.h")
#include "stage/CoinDropManager.h"
#define KNOCKOUT_HAS_COIN_DROP 1
#endif

namespace game {

KNOCKOUT_COMPONENT(Enemy);

void Enemy::init() {
    Character::init();
    gameObject()->tag = "en";
    gameObject()->setLayer(std::string("Enemy"));
    attackLayer = engine::Layers::index("EnemyAttack");
    changeState(State::Idle);
}

void Enemy::fixedUpdate() {
    if (curState == State::Down && rigidBody)
        rigidBody->addForce(engine::Vector3(0, -kDownPull, 0), engine::ForceMode::Acceleration);
}

void Enemy::takeWallDamage() {
    if (curState != State::Down || !stats) return;
    const float wall = lastDamagePower * kWallDamageFactor;
    stats->curHP -= wall;
    showDamageNumber(wall);
}

void Enemy::countDeath() {
    if (isDead) return;
    isDead = true;
#ifdef KNOCKOUT_HAS_STAGE
    if (myStage) myStage->enemyDeadProcess(1);
#endif
#ifdef KNOCKOUT_HAS_COIN_DROP
    if (CoinDropManager* drops = CoinDropManager::instance.get()) drops->dropCoin(transform().position(), coinCount);
#endif
}

}  // namespace game

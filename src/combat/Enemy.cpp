/*
 * Adapts the shared fighter to an opponent: init() sets its tag and layers and leaves it in Idle,
 * and the other methods act on knockdown and death.
 */
#include "combat/Enemy.h"

#include "combat/Stats.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "stage/DroppedCoin.h"  // CoinDropManager's reflected pool needs the coin type complete
#include "stage/CoinDropManager.h"
#include "stage/Stage.h"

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

// The loss goes straight to curHP, scaled from the last hit's power, without passing through
// takeDamage().
void Enemy::takeWallDamage() {
    if (curState != State::Down || !stats) return;
    const float wall = lastDamagePower * kWallDamageFactor;
    stats->curHP -= wall;
    showDamageNumber(wall);
}

void Enemy::countDeath() {
    if (isDead) return;
    // Set before the stage and coin calls, so a later call from dead() or deadLate() does nothing.
    isDead = true;
    if (myStage) myStage->enemyDeadProcess(1);
    if (CoinDropManager* drops = CoinDropManager::instance.get()) drops->dropCoin(transform().position(), coinCount);
}

}  // namespace game

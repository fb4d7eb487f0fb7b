/*
 * Keeps a fight going without a stage: awake() prepares the player, start() sends the first wave,
 * and update() counts deaths each frame and starts the next wave when no enemy is left. Two lists
 * with matching indexes hold the current wave and the deaths already counted. Player deaths arrive
 * through a delegate that starts a revive timer, hits through a hook shared by all fighters, and
 * the running totals go to the run summary.
 */
#include "combat/CombatSandbox.h"

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/PlayerSkinChanger.h"
#include "combat/PlayerWeaponChanger.h"
#include "combat/Stats.h"
#include "combat/WarnOnce.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(CombatSandbox);

void CombatSandbox::reflect(engine::Reflector<CombatSandbox>& r) {
    r.field("player", &CombatSandbox::player)
        .field("enemyTemplates", &CombatSandbox::enemyTemplates)
        .field("enemiesPerKind", &CombatSandbox::enemiesPerKind)
        .field("enemyCount", &CombatSandbox::enemyCount)
        .field("enemyLevel", &CombatSandbox::enemyLevel)
        .field("skin", &CombatSandbox::skin)
        .field("weapon", &CombatSandbox::weapon)
        .field("arenaHalfSize", &CombatSandbox::arenaHalfSize)
        .field("minSpawnDistance", &CombatSandbox::minSpawnDistance)
        .field("reviveDelay", &CombatSandbox::reviveDelay)
        .field("newWaveWhenCleared", &CombatSandbox::newWaveWhenCleared);
}

// The player is set up when the scene is built, so it is ready before the first frame; the first
// wave comes with the first frame, once the arena's navigation mesh is in place.
void CombatSandbox::awake() {
    Character::onAnyHit = [this](Character&, float) {
        ++hits;
        report();
    };
    setUpPlayer();
    report();
}

void CombatSandbox::start() { spawnWave(waveSize()); }

// The hook is static and its lambda holds this sandbox, so it has to be cleared before the sandbox
// is gone.
void CombatSandbox::onDestroy() { Character::onAnyHit = nullptr; }

// The setting wins over enemyCount, which wins over the per-kind number. With no setting,
// enemyCount 0, enemiesPerKind 2 and three templates, the wave is 2 * 3 = 6.
int CombatSandbox::waveSize() const {
    const int fromSetting = engine::Settings::getInt("sandboxEnemies", 0);
    if (fromSetting > 0) return fromSetting;
    if (enemyCount > 0) return enemyCount;
    return enemiesPerKind * static_cast<int>(enemyTemplates.size());
}

void CombatSandbox::setUpPlayer() {
    Player* p = player.get();
    if (!p) {
        warnOnce("sandbox:player", "the combat sandbox has no player");
        return;
    }
    p->init();
    if (auto* skins = p->gameObject()->getComponent<PlayerSkinChanger>()) skins->changeSkin(skin);
    if (auto* weapons = p->gameObject()->getComponent<PlayerWeaponChanger>()) weapons->changeWeapon(weapon, false);
    // Player::OnDead calls this on each death; the wait runs as a routine of the sandbox, not of
    // the player.
    p->_delegateWhenDead = [this] {
        ++playerDeaths;
        report();
        startRoutine("OnRevive", OnRevive());
    };
    p->changeState(Character::State::Decision);
}

engine::Routine CombatSandbox::OnRevive() {
    co_await engine::seconds(reviveDelay);
    if (Player* p = player.get()) p->characterRevive();
}

Vector3 CombatSandbox::spawnPoint() const {
    const Vector3 center = player ? player->transform().position() : Vector3(0.0f);
    Vector3 at(0.0f);
    // Tries random points until one is far enough from the player. With the default sizes and the
    // player at the center, about 154 of 1296 square units are too close, so a try fails about 12%
    // of the time. If all 16 fail, the last point is used anyway.
    for (int attempt = 0; attempt < 16; ++attempt) {
        at = Vector3(engine::Random::range(-arenaHalfSize, arenaHalfSize), 0,
                     engine::Random::range(-arenaHalfSize, arenaHalfSize));
        if (engine::distance(at, Vector3(center.x, 0, center.z)) >= minSpawnDistance) break;
    }
    return at;
}

void CombatSandbox::spawnWave(int count) {
    if (enemyTemplates.empty()) {
        warnOnce("sandbox:templates", "the combat sandbox has no enemy templates");
        return;
    }
    // The arena's one mesh makes room for the whole wave before it walks.
    if (engine::NavMesh* mesh = scene()->findComponent<engine::NavMesh>()) mesh->reserveAgents(aliveEnemies() + count);
    for (int i = 0; i < count; ++i) {
        const engine::Ref<engine::GameObject>& kind = enemyTemplates[static_cast<size_t>(nextKind_)];
        // The turn carries over between waves: with three templates, a wave of four takes 0, 1, 2,
        // 0 and the next one begins at 1. An empty slot still uses up its turn.
        nextKind_ = (nextKind_ + 1) % static_cast<int>(enemyTemplates.size());
        if (!kind) continue;
        engine::GameObject* o = scene()->instantiate(*kind, spawnPoint(), engine::Quaternion(1, 0, 0, 0));
        Enemy* e = o->getComponent<Enemy>();
        if (!e) {
            warnOnce("sandbox:kind:" + o->name, "sandbox enemy template \"" + o->name + "\" has no Enemy");
            scene()->destroy(o);
            continue;
        }
        // init() leaves the enemy in Idle, so it must run before the change to Chase.
        e->init();
        if (Stats* s = e->stats.get()) {
            s->setAttackLevel(enemyLevel);
            s->setDefenseLevel(enemyLevel);
        }
        e->setTarget(player.get());
        e->changeState(Character::State::Chase);
        // Both lists grow together, because counted_[i] belongs to enemies_[i].
        enemies_.emplace_back(e);
        counted_.push_back(false);
    }
}

int CombatSandbox::aliveEnemies() const {
    int alive = 0;
    for (size_t i = 0; i < enemies_.size(); ++i) alive += !counted_[i];
    return alive;
}

void CombatSandbox::countDeaths() {
    bool changed = false;
    for (size_t i = 0; i < enemies_.size(); ++i) {
        if (counted_[i]) continue;
        const Enemy* e = enemies_[i].get();
        // A reference that has become empty counts as a death too, so an enemy removed from the
        // scene cannot hold up the next wave.
        if (e && !e->isDead) continue;
        counted_[i] = true;
        ++enemiesKilled;
        changed = true;
    }
    if (changed) report();
}

void CombatSandbox::update() {
    // Deaths are counted first because aliveEnemies() looks only at counted_, not at the enemies
    // themselves.
    countDeaths();
    if (!newWaveWhenCleared || aliveEnemies() > 0) return;
    // Forget the finished wave before making the next one.
    enemies_.clear();
    counted_.clear();
    spawnWave(waveSize());
}

void CombatSandbox::report() const {
    engine::RunSummary::set("enemiesKilled", enemiesKilled);
    engine::RunSummary::set("playerDeaths", playerDeaths);
    engine::RunSummary::set("hits", hits);
}

}  // namespace game

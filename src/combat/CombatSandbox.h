#pragma once
// The combat sandbox: a walled arena where the player fights waves of every enemy kind, with no stage
// around it. It sets the player up the way the game flow does (init, skin, weapon, Decision), sends
// each new wave after the player, revives the player a moment after each death (as the defeat
// panel's revive would), and reports what happened in the run summary: enemiesKilled, playerDeaths,
// hits (accepted hits on any fighter).
//
// The wave size is `enemyCount` (0: `enemiesPerKind` of each template), or the setting
// "sandboxEnemies" when given.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"

namespace game {

class Player;
class Enemy;
class Character;

class CombatSandbox : public engine::Component {
public:
    engine::Ref<Player> player;
    std::vector<engine::Ref<engine::GameObject>> enemyTemplates;
    int enemiesPerKind = 2;
    int enemyCount = 0;
    int enemyLevel = 1;
    int skin = 0;
    int weapon = 0;
    float arenaHalfSize = 18;      // enemies are placed inside this square around the origin
    float minSpawnDistance = 7;    // and at least this far from the player
    float reviveDelay = 2;         // seconds in Dead before the player is revived
    bool newWaveWhenCleared = true;

    int enemiesKilled = 0;
    int playerDeaths = 0;
    int hits = 0;

    static void reflect(engine::Reflector<CombatSandbox>& r);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Creates `count` enemies (kinds in turn) and sends them after the player.
    void spawnWave(int count);
    int waveSize() const;
    int aliveEnemies() const;
    const std::vector<engine::Ref<Enemy>>& enemies() const { return enemies_; }

private:
    void setUpPlayer();
    engine::Vector3 spawnPoint() const;
    void countDeaths();
    void report() const;
    engine::Routine OnRevive();

    std::vector<engine::Ref<Enemy>> enemies_;
    std::vector<bool> counted_;
    int nextKind_ = 0;
};

}  // namespace game

/*
 * Writes the figures straight into the run summary's JSON and keeps no state of its own. Each
 * method goes through entry(), which creates what is missing, so a death or a clear can be
 * recorded in any order.
 */
#include "flow/StageReport.h"

#include <string>

#include "combat/Enemy.h"
#include "combat/Stats.h"
#include "engine/device/Runner.h"
#include "stage/Area.h"
#include "stage/Stage.h"

namespace game {

namespace {

nlohmann::json& entry(int stageNumber) {
    nlohmann::json& stages = engine::RunSummary::fields()["stages"];
    if (!stages.is_object()) stages = nlohmann::json::object();
    nlohmann::json& e = stages[std::to_string(stageNumber)];
    // A new key starts as null, so it becomes an object with zero deaths; an existing entry keeps
    // its figures.
    if (!e.is_object()) e = {{"deaths", 0}};
    return e;
}

}  // namespace

void StageReport::stageStarted(int stageNumber, const Stage& stage, int attackLevel, int defenseLevel) {
    double hp = 0, power = 0;
    int enemies = 0, bosses = 0;
    for (const auto& area : stage.areaList) {
        if (!area) continue;
        for (const auto& enemy : area->enemyList) {
            if (!enemy || !enemy->stats) continue;
            hp += enemy->stats->maxHP;
            power += enemy->stats->power;
            ++enemies;
        }
        // The count is added only where the area has the second limit switched on.
        if (area->limitEnemy2) bosses += area->limitEnemyCount2;
    }
    // The enemy figures are overwritten at each start of the stage, while deaths and the levels
    // carry over.
    nlohmann::json& e = entry(stageNumber);
    e["enemies"] = enemies;
    e["bosses"] = bosses;
    e["enemyHP"] = hp;
    e["enemyPower"] = power;
    // The first entry into the stage counts: a restart after a death comes back with the same levels.
    if (!e.contains("attack")) {
        e["attack"] = attackLevel;
        e["defense"] = defenseLevel;
    }
}

void StageReport::playerDied(int stageNumber) {
    nlohmann::json& e = entry(stageNumber);
    e["deaths"] = e.value("deaths", 0) + 1;
}

void StageReport::stageCleared(int stageNumber, double gameTime) { entry(stageNumber)["clearedAt"] = gameTime; }

}  // namespace game

/*
 * Prepares a stage and follows its kills. The init step has the areas count their enemies, sizes
 * the crowd from the sum and hides both exits; later deaths arrive through enemyDeadProcess, lower
 * curEnemyCount and push the gauge delegate. When the count runs out, a routine reveals one exit.
 * Deaths reported before init are ignored, because both counts start at zero.
 */
#include "stage/Stage.h"

#include <algorithm>

#include "engine/navigation/NavMesh.h"
#include "engine/scene/GameObject.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "stage/Area.h"
#include "stage/FinishFlag.h"
#include "stage/RewardArea.h"

namespace game {

KNOCKOUT_COMPONENT(Stage);

void Stage::reflect(engine::Reflector<Stage>& r) {
    r.field("startPos", &Stage::startPos)
        .field("rewardArea", &Stage::rewardArea)
        .field("finishFlag", &Stage::finishFlag)
        .method("enemyDeadProcess", &Stage::enemyDeadProcess)
        .method("decreaseEnemyCount", &Stage::decreaseEnemyCount);
}

void Stage::init(GameManager* gm, int stageIndex) {
    gameManager = gm;
    buildNavMesh();
    // Emptied first, so running init again would not list the same areas twice.
    areaList.clear();
    for (Area* area : gameObject()->getComponentsInChildren<Area>()) areaList.emplace_back(area);
    totalEnemyCount = 0;
    for (const engine::Ref<Area>& area : areaList)
        if (area) totalEnemyCount += area->init(gm, stageIndex);
    curEnemyCount = totalEnemyCount;
    // Needs the finished sum, so it has to follow the loop over the areas.
    reserveCrowd(totalEnemyCount);
    if (RewardArea* reward = rewardArea.get()) reward->gameObject()->setActive(false);
    if (FinishFlag* flag = finishFlag.get()) flag->gameObject()->setActive(false);
}

void Stage::buildNavMesh() {
    if (engine::NavMesh* mesh = gameObject()->getComponent<engine::NavMesh>()) mesh->ensureBuilt();
}

// Every enemy walks on the stage's mesh once it chases: its crowd gets room for all of them now.
void Stage::reserveCrowd(int enemies) {
    if (engine::NavMesh* mesh = gameObject()->getComponent<engine::NavMesh>()) mesh->reserveAgents(enemies);
}

void Stage::enemyDeadProcess(int value) { decreaseEnemyCount(value); }

void Stage::decreaseEnemyCount(int count) {
    // Deaths after the clear stop here, so the reveal is not started again. The test also keeps a
    // stage with a total of 0 away from the division below.
    if (curEnemyCount <= 0) return;
    // With 8 enemies in total and 3 left, the gauge receives 1 - 3/8 = 0.625.
    curEnemyCount -= count;
    // A count lowered by more than what was left would report beyond a full gauge.
    if (_delegateSetStageGauge)
        _delegateSetStageGauge(
            std::min(1.0f, 1.0f - static_cast<float>(curEnemyCount) / static_cast<float>(totalEnemyCount)));
    if (curEnemyCount <= 0) startRoutine("OnEnemyClear", OnEnemyClear());
}

engine::Routine Stage::OnEnemyClear() {
    co_await engine::seconds(kClearRevealSeconds);
    // The reward area is considered only outside time attack, even when the flag is missing.
    if (PlayData::gameMode == PlayData::GameMode::TimeAttack) {
        if (FinishFlag* flag = finishFlag.get()) flag->gameObject()->setActive(true);
    } else if (RewardArea* reward = rewardArea.get()) {
        reward->active();
    }
}

}  // namespace game

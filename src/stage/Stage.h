#pragma once
// The root component of a stage template. It counts the enemies of all its areas, reports the share
// killed to the HUD's stage gauge, and 1 s after the last counted death reveals the way out: the
// reward area with its gold box (stage mode) or the finish flag (time-attack mode).
//
// A stage root may also carry a NavMesh; init builds it before the areas create their enemies, so
// the agents of the new enemies find the mesh under them.
#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"

namespace game {

class GameManager;
class Area;
class RewardArea;
class FinishFlag;

class Stage : public engine::Component {
public:
    using delegateSetStageGauge = std::function<void(float per)>;

    static constexpr float kClearRevealSeconds = 1.0f;

    delegateSetStageGauge _delegateSetStageGauge;
    engine::Ref<GameManager> gameManager;
    std::vector<engine::Ref<Area>> areaList;
    int totalEnemyCount = 0;
    int curEnemyCount = 0;
    engine::Ref<engine::GameObject> startPos;
    engine::Ref<RewardArea> rewardArea;
    engine::Ref<FinishFlag> finishFlag;

    static void reflect(engine::Reflector<Stage>& r);

    // Called once right after the stage instance is created; stageIndex is the stored stage number.
    void init(GameManager* gm, int stageIndex);
    // Every counted enemy calls this once when it dies.
    void enemyDeadProcess(int value);
    void decreaseEnemyCount(int count);

    engine::Routine OnEnemyClear();

private:
    void buildNavMesh();
    void reserveCrowd(int enemies);
};

}  // namespace game

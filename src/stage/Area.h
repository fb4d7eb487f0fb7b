#pragma once
// An enemy area of a stage. At stage set-up it creates its enemies below its child "anchor" (in a
// grid or at random points of the anchor's rectangle), levels them, and keeps them idle until the
// player walks into the area's trigger volume; then every idle enemy of the area gives chase at once.
//
// The rectangle spans from the anchor `areaWidth` along the anchor's local x axis and `areaDepth`
// along its local z axis; created enemies are children of the anchor, at height 0.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class BoxCollider;
class Collider;
}  // namespace engine

namespace game {

class GameManager;
class Enemy;
class Stage;

class Area : public engine::Component {
public:
    enum class EnemyPos { Straight = 0, Random = 1 };

    static inline const char* const kAnchorName = "anchor";
    static constexpr int kTimeAttackEnemyLevel = 10;

    bool isChaseStart = false;
    engine::Ref<engine::BoxCollider> eventTrigger;
    bool realTimeGen = true;
    std::vector<engine::Ref<Enemy>> enemyList;
    std::vector<engine::Ref<Enemy>> templateObj;
    EnemyPos enemyPos = EnemyPos::Straight;
    int enemyCountX = 0;
    int enemyCountZ = 0;
    float term = 2;
    float areaWidth = 0;
    float areaDepth = 0;
    engine::Vector3 eyeDir{0, 0, -1};
    engine::Ref<Enemy> limitEnemy;
    int limitEnemyCount = 0;
    engine::Ref<Enemy> limitEnemy2;
    int limitEnemyCount2 = 0;

    static void reflect(engine::Reflector<Area>& r);

    // Creates (when realTimeGen) and levels the enemies; returns how many it counted.
    int init(GameManager* gm, int stageIndex);
    void enemyGenRealTime();
    // Sends every idle enemy of the area after the player, once.
    void chaseStart();

    void onTriggerEnter(engine::Collider& other) override;

private:
    Enemy* spawn(const Enemy& prototype, engine::GameObject& anchor);
    engine::Vector3 randomPlace() const;

    engine::Ref<Stage> stage_;
};

}  // namespace game

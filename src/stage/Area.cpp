/*
 * Fills an area with enemies, prepares them for the stage and releases them together. init()
 * creates the enemies first, then collects every Enemy below this object into enemyList and sets
 * up the idle ones. The list is what chaseStart() later walks, when the player enters the trigger
 * or another caller asks for it. isChaseStart makes the release happen once per init().
 */
#include "stage/Area.h"

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Stats.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "flow/PlayData.h"
#include "stage/Stage.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(Area);

void Area::reflect(engine::Reflector<Area>& r) {
    r.field("realTimeGen", &Area::realTimeGen)
        .field("templateObj", &Area::templateObj)
        .field("enemyPos", &Area::enemyPos)
        .field("enemyCountX", &Area::enemyCountX)
        .field("enemyCountZ", &Area::enemyCountZ)
        .field("term", &Area::term)
        .field("areaWidth", &Area::areaWidth)
        .field("areaDepth", &Area::areaDepth)
        .field("eyeDir", &Area::eyeDir)
        .field("limitEnemy", &Area::limitEnemy)
        .field("limitEnemyCount", &Area::limitEnemyCount)
        .field("limitEnemy2", &Area::limitEnemy2)
        .field("limitEnemyCount2", &Area::limitEnemyCount2)
        .method("chaseStart", &Area::chaseStart)
        .method("enemyGenRealTime", &Area::enemyGenRealTime);
}

int Area::init(GameManager*, int stageIndex) {
    isChaseStart = false;
    stage_ = gameObject()->getComponentInParent<Stage>();
    if (realTimeGen) {
        // Creation comes before the list is built, so that created enemies and those already
        // placed under the area are both collected.
        enemyGenRealTime();
        eventTrigger = getComponent<engine::BoxCollider>();
        gameObject()->setLayer(std::string("Event"));
        if (engine::BoxCollider* box = eventTrigger.get()) box->isTrigger = true;
    }
    enemyList.clear();
    for (Enemy* e : gameObject()->getComponentsInChildren<Enemy>()) enemyList.emplace_back(e);

    const bool timeAttack = PlayData::gameMode == PlayData::GameMode::TimeAttack;
    // Time attack uses level 10 whatever the stage; otherwise stage index 3 gives attack and
    // defense level 3.
    const int level = timeAttack ? kTimeAttackEnemyLevel : stageIndex;
    int count = 0;
    for (const engine::Ref<Enemy>& ref : enemyList) {
        Enemy* e = ref.get();
        // Enemies in another state stay in enemyList but are neither set up nor counted, so the
        // result can be smaller than the list.
        if (!e || e->curState != Character::State::Idle) continue;
        // init() resets the fighter's facing; the facing given at creation is put back.
        const Vector3 facing = e->eyeDir;
        e->init();
        e->look(facing);
        if (Stats* s = e->stats.get()) {
            s->setAttackLevel(level);
            s->setDefenseLevel(level);
        }
        e->setMyStage(stage_.get());
        e->setMyArea(this);
        // The player is read at this moment; one created later is not picked up here.
        e->setTarget(Player::instance.get());
        ++count;
    }
    return count;
}

// Adds to what is already below the anchor and removes nothing, so each call creates a further
// set.
void Area::enemyGenRealTime() {
    engine::GameObject* anchor = gameObject()->findChild(kAnchorName);
    if (!anchor) return;
    for (int r = 0; r < enemyCountZ; ++r) {
        for (int c = 0; c < enemyCountX; ++c) {
            if (templateObj.empty()) return;
            const Enemy* kind = templateObj[engine::Random::range(0, static_cast<int>(templateObj.size()))].get();
            // A null template leaves its cell empty; the other cells keep their places.
            if (!kind) continue;
            Enemy* e = spawn(*kind, *anchor);
            // With term 2, column 2 of row 1 stands at (4, 0, 2) from the anchor. In Random mode
            // the two counts only set how many are created.
            const Vector3 place = enemyPos == EnemyPos::Random ? randomPlace() : Vector3(term * c, 0, term * r);
            e->transform().setLocalPosition(place);
        }
    }
    // These come on top of the grid and stand at random points even in Straight mode: a full 3 by
    // 2 grid with limitEnemyCount 1 and no second kind makes 7.
    for (auto [kind, count] : {std::pair{limitEnemy.get(), limitEnemyCount}, std::pair{limitEnemy2.get(), limitEnemyCount2}}) {
        if (!kind) continue;
        for (int i = 0; i < count; ++i) spawn(*kind, *anchor)->transform().setLocalPosition(randomPlace());
    }
}

Enemy* Area::spawn(const Enemy& prototype, engine::GameObject& anchor) {
    engine::GameObject* copy = scene()->instantiate(*prototype.gameObject(), &anchor, false);
    Enemy* e = copy->getComponent<Enemy>();
    // This is the facing that init() saves and puts back around the enemy's own init().
    e->look(eyeDir);
    return e;
}

Vector3 Area::randomPlace() const {
    const float x = engine::Random::range(0.0f, areaWidth);
    const float z = engine::Random::range(0.0f, areaDepth);
    return Vector3(x, 0, z);
}

void Area::chaseStart() {
    if (isChaseStart) return;
    // With the box disabled, later entries raise no more trigger events.
    if (engine::BoxCollider* box = eventTrigger.get()) box->setEnabled(false);
    // Refs may have become null since init(), and enemies already out of Idle keep their current
    // state.
    for (const engine::Ref<Enemy>& ref : enemyList)
        if (Enemy* e = ref.get(); e && e->curState == Character::State::Idle) e->changeState(Character::State::Chase);
    isChaseStart = true;
}

void Area::onTriggerEnter(engine::Collider& other) {
    if (other.compareTag("pl")) chaseStart();
}

}  // namespace game

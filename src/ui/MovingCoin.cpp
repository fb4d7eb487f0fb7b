/*
 * Moves a UI coin to its target at constant speed, then plays a sound and destroys the object.
 * Call init before move: it fetches rt, without which the routine ends at once and the coin is
 * never destroyed here.
 */
#include "ui/MovingCoin.h"

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(MovingCoin);

void MovingCoin::init(engine::RectTransform* parentPanel) {
    rt = gameObject()->getComponent<engine::RectTransform>();
    if (parentPanel) gameObject()->setParent(parentPanel->gameObject(), true);
    // Set after the change of parent, so the local scale ends at 1 whatever that change did to it.
    if (rt) rt->setLocalScale(engine::Vector3(1.0f));
    else transform().setLocalScale(engine::Vector3(1.0f));
}

void MovingCoin::move(engine::Vector2 startPos, engine::Vector2 target) {
    if (rt) rt->setAnchoredPosition(startPos);
    // Stored before the routine starts, because OnMove reads it on each pass.
    targetPos = target;
    startRoutine("OnMove", OnMove());
}

engine::Routine MovingCoin::OnMove() {
    for (;;) {
        if (!rt) co_return;
        const engine::Vector2 now = rt->getAnchoredPosition();
        const engine::Vector2 toTarget = targetPos - now;
        const float distance = glm::length(toTarget);
        const float step = speed * engine::Time::deltaTime();
        // Lands exactly on the target when the step would reach or pass it, which also avoids
        // dividing by a zero distance. With a step of 4, a distance of 10 shrinks to 6, and a
        // distance of 3 to 0.
        const engine::Vector2 next = distance <= step || distance == 0.0f ? targetPos : now + toTarget / distance * step;
        rt->setAnchoredPosition(next);
        // The test is strict, so arrivalDistance must be above 0 for the coin to arrive at all.
        if (glm::length(targetPos - next) < arrivalDistance) {
            if (SoundManager::instance) SoundManager::instance->playOneShot(sound);
            scene()->destroy(gameObject());
            co_return;
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game

/*
 * Credits, places and animates one coin: rise does the first two and starts OnRise, which turns
 * and lifts it frame by frame. The credit comes first, so it does not depend on the animation
 * finishing. creditOneCoin still counts the coin in takenCoin when there is no DataManager.
 */
#include "stage/DroppedCoin.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "flow/DataManager.h"
#include "flow/PlayData.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(DroppedCoin);

void creditOneCoin() {
    if (DataManager* data = DataManager::instance.get()) data->addCoin(1);
    PlayData::takenCoin += 1;
}

void DroppedCoin::rise(Vector3 pos, bool addCoin, bool destroy) {
    if (addCoin) creditOneCoin();
    // A drop point below zero height is raised to y = 0.
    pos.y = std::max(pos.y, 0.0f);
    transform().setPosition(pos);
    startRoutine("OnRise", OnRise(destroy));
}

engine::Routine DroppedCoin::OnRise(bool destroy) {
    for (;;) {
        const float dt = engine::Time::deltaTime();
        engine::Transform& t = transform();
        t.rotate(Vector3(0, kSpinDegreesPerSecond * dt, 0));
        Vector3 p = t.position();
        p.y += kRiseSpeed * dt;
        // From y = 0 the top is reached after about 5 / 8 = 0.625 s; the last step is cut to
        // exactly 5.
        if (p.y > kTopHeight) {
            p.y = kTopHeight;
            t.setPosition(p);
            if (destroy) scene()->destroy(gameObject());
            else gameObject()->setActive(false);
            co_return;
        }
        t.setPosition(p);
        co_await engine::nextFrame();
    }
}

}  // namespace game

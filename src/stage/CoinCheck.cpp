/*
 * Gives each entering Item this object as its chase target; colliders whose object has no Item are
 * ignored.
 */
#include "stage/CoinCheck.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "stage/Item.h"

namespace game {

KNOCKOUT_COMPONENT(CoinCheck);

void CoinCheck::onTriggerEnter(engine::Collider& other) {
    if (Item* item = other.gameObject()->getComponent<Item>()) item->setTarget(gameObject());
}

}  // namespace game

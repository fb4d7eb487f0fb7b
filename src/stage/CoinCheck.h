#pragma once
// The coin magnet: a trigger volume (moving with the player) that makes every collectible coin
// entering it fly towards the magnet's node.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class CoinCheck : public engine::Component {
public:
    static void reflect(engine::Reflector<CoinCheck>& r) { (void)r; }
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game

#pragma once
// Puts a weapon set in the player's hands and, when asked, stores the choice.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Player;

class PlayerWeaponChanger : public engine::Component {
public:
    engine::Ref<Player> player;

    static void reflect(engine::Reflector<PlayerWeaponChanger>& r);

    void changeWeapon(int index, bool save);
};

}  // namespace game

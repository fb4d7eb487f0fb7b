#pragma once
// Puts a skin model on the player and stores the choice.
#include "combat/WeaponData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Player;

class PlayerSkinChanger : public engine::Component {
public:
    engine::Ref<Player> player;
    SkinData skinData;

    static void reflect(engine::Reflector<PlayerSkinChanger>& r);

    // An index outside skinData.skin changes nothing (logged once).
    void changeSkin(int index);
};

}  // namespace game

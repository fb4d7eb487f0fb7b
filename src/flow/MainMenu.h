#pragma once
// Dresses the display figure of the loading screen: the player fighter standing still in the
// stored skin and weapon.
#include "engine/scene/Registry.h"

namespace game {

class Player;
class PlayerSkinChanger;
class PlayerWeaponChanger;

class MainMenu : public engine::Component {
public:
    engine::Ref<Player> player;
    engine::Ref<PlayerSkinChanger> skinChanger;
    engine::Ref<PlayerWeaponChanger> weaponChanger;

    static void reflect(engine::Reflector<MainMenu>& r);

    void start() override;
};

}  // namespace game

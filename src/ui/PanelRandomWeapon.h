#pragma once
// The random weapon offer of a checkpoint: after one second it shows one still-locked weapon, drawn
// at random, for a rewarded video. A weapon taken is held for this stage only (not stored; the game
// flow puts the stored weapon back at the stage clear). Whatever happens - taken, closed, or
// nothing left to offer - the upgrade panel opens after it.
//
//   CheckPoint -> StagePanels::openRandomWeapon() -> panelOpen()
//   offer button -> requestRewardAds(); the networks pay getWeapon() (bound by the game flow)
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "feedback/SoundInfo.h"

namespace game {

class PanelUpgrade;
class PanelWeapon;
class PlayerWeaponChanger;

class PanelRandomWeapon : public engine::Component {
public:
    static constexpr float windowDelaySeconds = 1.0f;
    static constexpr int freeWeaponID = 9;
    static inline const char* const rewardSlot = "reward_weapon";
    static inline const char* const rewardPlacement = "Weapon";

    engine::Ref<PanelUpgrade> panelUpgrade;
    engine::Ref<PanelWeapon> panelWeapon;
    engine::Ref<PlayerWeaponChanger> weaponChanger;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> textGet;
    std::vector<engine::SpritePtr> iconList;
    int randomWeaponID = 0;
    engine::Ref<engine::GameObject> getFX;
    SoundInfo sound;
    engine::Ref<engine::GameObject> mainWindow;

    static void reflect(engine::Reflector<PanelRandomWeapon>& r);

    void panelOpen();
    void panelClose();
    void requestRewardAds();
    void getWeapon();
    void getWeaponFree();

    // The ids of the weapon slots the last stage set-up left locked, in slot order.
    std::vector<int> lockedWeapons() const;

    engine::Routine OnOpen();

private:
    void equip(int weaponID);
    void openUpgrade();
};

}  // namespace game

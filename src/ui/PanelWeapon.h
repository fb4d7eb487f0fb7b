#pragma once
// The weapon collection. Opening selects the stored weapon; closing puts the selected one in the
// fighter's hands and stores it (even when it did not change) and reports a change to analytics.
// Its slots also tell the random-weapon offer which weapons are still locked.
#include "ui/PanelScrollView.h"

namespace game {

class PlayerWeaponChanger;

class PanelWeapon : public PanelScrollView {
public:
    static inline const char* const storedCountKey = "weaponUnlockCount";

    engine::Ref<PlayerWeaponChanger> weaponChanger;
    int curWeapon = 0;

    static void reflect(engine::Reflector<PanelWeapon>& r);

    void panelOpen() override;
    void panelClose() override;
    bool checkNew() override;
};

}  // namespace game

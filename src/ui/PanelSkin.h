#pragma once
// The skin collection. Opening selects the stored skin; closing dresses the fighter in the selected
// one and stores it (even when it did not change) and reports a change to analytics.
#include "ui/PanelScrollView.h"

namespace game {

class PlayerSkinChanger;

class PanelSkin : public PanelScrollView {
public:
    static inline const char* const storedCountKey = "skinUnlockCount";

    engine::Ref<PlayerSkinChanger> skinChanger;
    int curSkin = 0;

    static void reflect(engine::Reflector<PanelSkin>& r);

    void panelOpen() override;
    void panelClose() override;
    bool checkNew() override;
};

}  // namespace game

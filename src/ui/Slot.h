#pragma once
// One entry of a collection panel: a skin or weapon index, the stage number from which it is
// unlocked, and its button. A locked slot shows the lock and the level it needs and cannot be
// pressed; pressing an unlocked one selects it in its panel.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace game {

class PanelScrollView;

class Slot : public engine::Component {
public:
    engine::Ref<PanelScrollView> master;
    int id = 0;
    int unlockLevel = 1;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> imgLock;
    engine::Ref<engine::Text> textLevel;
    bool isLock = false;
    // The entry's picture, shown large in the panel's preview while the slot is selected.
    engine::Ref<engine::Image> icon;

    static void reflect(engine::Reflector<Slot>& r);

    void setSelect();
    void lockSlot();
    void unlockSlot();
};

}  // namespace game

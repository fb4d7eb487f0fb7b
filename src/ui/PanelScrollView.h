#pragma once
// Base of the two collection panels (skins, weapons): a scrolling list of slots under `content`,
// unlocked by the stored stage number, a selection frame and the "new" badge on the upgrade panel's
// opening button. Opening stops game time; closing starts it again and hides the badge.
//
//   at every stage set-up (game flow): checkLock(stage) on both panels, then checkNew() on both
//   a slot's button -> Slot::setSelect() -> setSelectSlot(slot)
//
// The slots are laid out in the scene with id = their position among the slots under `content`.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace game {

class Slot;

class PanelScrollView : public engine::Component {
public:
    // From a slot's anchored position (top-left pivot) to the centre of the selection frame.
    static inline const engine::Vector2 selectedOffset{100.0f, -96.0f};

    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Image> imgSelected;
    engine::Ref<Slot> curSlot;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::Text> textDone;
    engine::Ref<engine::Image> imgNew;
    std::vector<engine::Ref<Slot>> slot;
    int unlockCount = 0;
    // Shows the selected slot's picture.
    engine::Ref<engine::Image> imgPreview;

    static void reflect(engine::Reflector<PanelScrollView>& r);

    virtual void panelOpen();
    virtual void panelClose();
    virtual bool checkNew();

    void checkLock(int curStage);
    void setSelectSlot(Slot* select);
    void checkCurSelect(int curIndex);
    const std::vector<engine::Ref<Slot>>& getSlot();

protected:
    // The badge test against a stored count: true (and the count raised) when more slots are
    // unlocked now than the stored count announced.
    bool checkNewAgainst(const char* storedCountKey);

private:
    void findSlots();
};

}  // namespace game

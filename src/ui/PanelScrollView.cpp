/*
 * Gathers the slots on first use, locks or unlocks them by stage and tracks the selected one.
 * checkLock() recounts unlockCount, which checkNewAgainst() then compares with a stored count, so
 * the lock check has to run first. The selection stays in curSlot after closing, where a derived
 * panel can read it and apply it.
 */
#include "ui/PanelScrollView.h"

#include "engine/scene/GameObject.h"
#include "engine/storage/Prefs.h"
#include "engine/time/Clock.h"
#include "flow/GameManager.h"
#include "ui/Slot.h"

namespace game {

KNOCKOUT_COMPONENT(PanelScrollView);

void PanelScrollView::reflect(engine::Reflector<PanelScrollView>& r) {
    r.field("textTitle", &PanelScrollView::textTitle)
        .field("imgSelected", &PanelScrollView::imgSelected)
        .field("curSlot", &PanelScrollView::curSlot)
        .field("content", &PanelScrollView::content)
        .field("textDone", &PanelScrollView::textDone)
        .field("imgNew", &PanelScrollView::imgNew)
        .field("slot", &PanelScrollView::slot)
        .field("unlockCount", &PanelScrollView::unlockCount)
        .field("imgPreview", &PanelScrollView::imgPreview)
        .method("panelOpen", &PanelScrollView::panelOpen)
        .method("panelClose", &PanelScrollView::panelClose);
}

void PanelScrollView::panelOpen() {
    gameObject()->setActive(true);
    engine::Time::setTimeScale(0.0f);
}

void PanelScrollView::panelClose() {
    engine::Time::setTimeScale(1.0f);
    if (imgNew) imgNew->gameObject()->setActive(false);
    gameObject()->setActive(false);
}

// The base has no stored count to compare with; a derived panel overrides this with its own key.
bool PanelScrollView::checkNew() { return true; }

bool PanelScrollView::checkNewAgainst(const char* storedCountKey) {
    // With 3 stored and 5 unlocked the badge shows and 5 is stored, so the next call with 5
    // returns false and hides it. The count is raised here and not when the panel is opened. A
    // lower count leaves the stored one as it is.
    const bool fresh = engine::Prefs::getInt(storedCountKey, 0) < unlockCount;
    if (fresh) engine::Prefs::setInt(storedCountKey, unlockCount);
    if (imgNew) imgNew->gameObject()->setActive(fresh);
    return fresh;
}

void PanelScrollView::findSlots() {
    // A list that already has entries, set in the scene or gathered before, is kept; slots added
    // under content later are not picked up.
    if (!slot.empty() || !content) return;
    for (Slot* s : content->gameObject()->getComponentsInChildren<Slot>(true)) slot.emplace_back(s);
}

const std::vector<engine::Ref<Slot>>& PanelScrollView::getSlot() {
    findSlots();
    return slot;
}

void PanelScrollView::checkLock(int curStage) {
    findSlots();
    unlockCount = 0;
    const bool testUnlocks = GameManager::instance && GameManager::instance->isTest;
    for (const engine::Ref<Slot>& ref : slot) {
        Slot* s = ref.get();
        if (!s) continue;
        if (curStage >= s->unlockLevel) {
            s->unlockSlot();
            ++unlockCount;
        } else if (testUnlocks) {
            // Unlocked for testing but not counted, so the badge still follows the stage reached.
            s->unlockSlot();
        } else {
            s->lockSlot();
        }
    }
}

void PanelScrollView::setSelectSlot(Slot* select) {
    if (!select) return;
    // Set before the widgets are tested, so the selection holds even without a frame or preview.
    curSlot = select;
    if (imgPreview && select->icon) imgPreview->setSprite(select->icon->sprite);
    if (!imgSelected) return;
    imgSelected->gameObject()->setActive(true);
    engine::RectTransform* frame = imgSelected->gameObject()->getComponent<engine::RectTransform>();
    engine::RectTransform* at = select->gameObject()->getComponent<engine::RectTransform>();
    // A slot at (200, -100) puts the frame at (300, -196). The position is copied without
    // conversion, so frame and slots must share the same layout space.
    if (frame && at) frame->setAnchoredPosition(at->getAnchoredPosition() + selectedOffset);
}

void PanelScrollView::checkCurSelect(int curIndex) {
    findSlots();
    // An index outside the list, which includes any index into an empty one, leaves the former
    // selection in place.
    if (curIndex < 0 || curIndex >= static_cast<int>(slot.size())) return;
    setSelectSlot(slot[static_cast<size_t>(curIndex)].get());
}

}  // namespace game

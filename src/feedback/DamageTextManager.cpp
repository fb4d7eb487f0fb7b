/*
 * Lends out pooled texts with the object's active flag as the only busy mark: awake prepares each
 * text and switches it off, and show activates the first inactive one and passes the request on.
 */
#include "feedback/DamageTextManager.h"

#include "engine/scene/GameObject.h"
#include "feedback/ScreenPlacement.h"

namespace game {

KNOCKOUT_COMPONENT(DamageTextManager);

void DamageTextManager::awake() {
    instance = this;
    if (!canvas) canvas = defaultCanvas(*gameObject());
    for (TextGroup& g : group)
        for (engine::Ref<DamageText>& t : g.dt) {
            if (!t) continue;
            t->init(canvas.get());
            t->gameObject()->setActive(false);
        }
}

DamageText* DamageTextManager::freeText(int groupIndex) const {
    // The negative test is needed because the cast below would turn -1 into a huge index.
    if (groupIndex < 0 || groupIndex >= static_cast<int>(group.size())) return nullptr;
    for (const engine::Ref<DamageText>& t : group[static_cast<size_t>(groupIndex)].dt)
        if (t && !t->gameObject()->activeSelf()) return t.get();
    return nullptr;
}

void DamageTextManager::show(int groupIndex, engine::Vector3 worldPos, const std::string& str, engine::Color clr) {
    DamageText* t = freeText(groupIndex);
    if (!t) return;
    // Activation takes the text out of the pool, so a second request in the same frame gets
    // another one.
    t->gameObject()->setActive(true);
    t->show(worldPos, str, clr);
}

void DamageTextManager::show(int groupIndex, engine::Vector3 worldPos, const std::string& str) {
    DamageText* t = freeText(groupIndex);
    if (!t) return;
    t->gameObject()->setActive(true);
    t->show(worldPos, str);
}

}  // namespace game

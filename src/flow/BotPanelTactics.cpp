#include "flow/BotPanelTactics.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "flow/DataManager.h"
#include "ui/PanelDead.h"
#include "ui/PanelUpgrade.h"

namespace game {

namespace {

bool shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// The widget of a button a finger could press now, or null.
engine::RectTransform* pressable(const engine::Button* button) {
    if (!shown(button) || !button->isInteractable() || !button->isActiveAndEnabled()) return nullptr;
    return button->gameObject()->getComponent<engine::RectTransform>();
}

BotPanelTactics::Move tap(engine::RectTransform* widget) { return {BotPanelTactics::Action::Tap, widget}; }

}  // namespace

BotPanelTactics::Move BotPanelTactics::onUpgrade(const engine::Scene& scene) {
    const PanelUpgrade* panel = scene.findComponent<PanelUpgrade>();
    if (!panel) return {};
    engine::RectTransform* attack = pressable(panel->btnAttackUp.get());
    engine::RectTransform* defense = pressable(panel->btnDefenseUp.get());
    if (attack && defense) {
        const DataManager* data = DataManager::instance.get();
        const bool defenseBehind = data && data->getDefense() < data->getAttack();
        return tap(defenseBehind ? defense : attack);
    }
    if (attack) return tap(attack);
    if (defense) return tap(defense);
    return {};
}

BotPanelTactics::Move BotPanelTactics::onDefeat(const engine::Scene& scene) {
    const PanelDead* panel = scene.findComponent<PanelDead>();
    if (!panel) return {};
    if (!panel->mainWindow || !panel->mainWindow->activeInHierarchy()) return {Action::Wait, nullptr};
    const bool noVideo = panel->testMsg && panel->testMsg->getText() == PanelDead::noVideoMessage;
    if (!noVideo)
        for (const engine::Button* offer : {panel->btnRevive.get(), panel->btnReviveAttack.get(), panel->btnReviveDefense.get()})
            if (engine::RectTransform* widget = pressable(offer)) return tap(widget);
    // The restart button: the one on the window bound to the panel's restart.
    for (const engine::Button* b : panel->mainWindow->getComponentsInChildren<engine::Button>(false))
        if (b->onClick.method == "restart" && b->onClick.target.get() == panel)
            if (engine::RectTransform* widget = pressable(b)) return tap(widget);
    return {Action::Wait, nullptr};
}

}  // namespace game

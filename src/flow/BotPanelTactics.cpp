#include "flow/BotPanelTactics.h"

#include "engine/core/Settings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "flow/DataManager.h"
#include "ui/PanelDead.h"
#include "ui/PanelOption.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/PanelTimeAttack.h"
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

// The pressable button under `root` that calls `method` on `panel`, or null.
engine::RectTransform* boundButton(const engine::GameObject& root, const engine::Component* panel, const char* method) {
    for (const engine::Button* b : root.getComponentsInChildren<engine::Button>(false))
        if (b->onClick.method == method && b->onClick.target.get() == panel)
            if (engine::RectTransform* widget = pressable(b)) return widget;
    return nullptr;
}

template <class Panel> const Panel* shownPanel(const engine::Scene& scene) {
    const Panel* panel = scene.findComponent<Panel>();
    return shown(panel) ? panel : nullptr;
}

// The "nobuy" policy (--bot-policy) plays a player who never raises a level: no purchase and no
// revive that grants a level.
bool buysLevels() { return engine::Settings::get("botPolicy", "buy") != "nobuy"; }

}  // namespace

BotPanelTactics::Move BotPanelTactics::onUpgrade(const engine::Scene& scene) {
    const PanelUpgrade* panel = scene.findComponent<PanelUpgrade>();
    if (!panel || !buysLevels()) return {};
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
            if (offer == panel->btnRevive.get() || buysLevels())
                if (engine::RectTransform* widget = pressable(offer)) return tap(widget);
    // The restart button: the one on the window bound to the panel's restart.
    if (engine::RectTransform* widget = boundButton(*panel->mainWindow, panel, "restart")) return tap(widget);
    return {Action::Wait, nullptr};
}

BotPanelTactics::Move BotPanelTactics::onRate(const engine::Scene& scene) {
    const PanelRate* panel = shownPanel<PanelRate>(scene);
    if (!panel) return {};
    if (!panel->mainWindow || !panel->mainWindow->activeInHierarchy()) return {Action::Wait, nullptr};
    const DataManager* data = DataManager::instance.get();
    const bool rate = data && data->getStage() >= rateFromStage;
    if (engine::RectTransform* widget = boundButton(*panel->mainWindow, panel, rate ? "requestShowMarket" : "closePanel"))
        return tap(widget);
    return {Action::Wait, nullptr};
}

BotPanelTactics::Move BotPanelTactics::onTutor(const engine::Scene& scene) {
    const PanelTutor* panel = shownPanel<PanelTutor>(scene);
    if (!panel) return {};
    if (engine::RectTransform* widget = boundButton(*panel->gameObject(), panel, "panelClose")) return tap(widget);
    return {};
}

BotPanelTactics::Move BotPanelTactics::onOption(const engine::Scene& scene) {
    const PanelOption* panel = shownPanel<PanelOption>(scene);
    if (!panel) return {};
    if (engine::RectTransform* widget = boundButton(*panel->gameObject(), panel, "panelClose")) return tap(widget);
    return {Action::Wait, nullptr};
}

BotPanelTactics::Move BotPanelTactics::onTimeAttack(const engine::Scene& scene, bool restart) {
    const PanelTimeAttack* panel = scene.findComponent<PanelTimeAttack>();
    if (!panel || !panel->resultMenu || !panel->resultMenu->activeInHierarchy()) return {};
    if (engine::RectTransform* widget = boundButton(*panel->resultMenu, panel, restart ? "restart" : "gotoLevelMode"))
        return tap(widget);
    return {Action::Wait, nullptr};
}

}  // namespace game

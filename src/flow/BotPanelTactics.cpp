/*
 * Chooses the next single move for each panel a bot may meet: tap a widget, scroll a view, wait,
 * or nothing. AutoPlayer asks again on each frame while a panel concerns it and carries out the
 * answer with its finger, so a longer task, such as opening a collection, picking a slot and
 * closing it, emerges from repeated answers. No progress is stored here; choices come from the
 * scene, the shared UIManager and DataManager, the settings and the caller's flags. An empty move
 * lets the bot go on to other things, while Wait keeps it at the panel.
 */
#include "flow/BotPanelTactics.h"

#include "engine/core/Settings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "flow/DataManager.h"
#include "ui/PanelDead.h"
#include "ui/PanelOption.h"
#include "ui/PanelRandomWeapon.h"
#include "ui/PanelRate.h"
#include "ui/PanelSkin.h"
#include "ui/PanelTutor.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelWeapon.h"
#include "ui/Slot.h"
#include "ui/UIManager.h"

namespace game {

namespace {

// Tests the whole hierarchy, so a component under a hidden parent counts as hidden too.
bool shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// The widget of a button a finger could press now, or null.
engine::RectTransform* pressable(const engine::Button* button) {
    if (!shown(button) || !button->isInteractable() || !button->isActiveAndEnabled()) return nullptr;
    return button->gameObject()->getComponent<engine::RectTransform>();
}

BotPanelTactics::Move tap(engine::RectTransform* widget) { return {BotPanelTactics::Action::Tap, widget}; }

// The pressable button under `root` that calls `method` on `panel`, or null.
engine::RectTransform* boundButton(const engine::GameObject& root, const engine::Component* panel, const char* method) {
    // Buttons are recognised by what they call, not by object name. The target must match as well,
    // because several panels bind a method called "panelClose". A match that cannot be pressed
    // does not end the search.
    for (const engine::Button* b : root.getComponentsInChildren<engine::Button>(false))
        if (b->onClick.method == method && b->onClick.target.get() == panel)
            if (engine::RectTransform* widget = pressable(b)) return widget;
    return nullptr;
}

// A hidden panel gives null just like a missing one, so callers need only one test.
template <class Panel> const Panel* shownPanel(const engine::Scene& scene) {
    const Panel* panel = scene.findComponent<Panel>();
    return shown(panel) ? panel : nullptr;
}

// The "nobuy" policy (--bot-policy) plays a player who never raises a level: no purchase and no
// revive that grants a level.
bool buysLevels() { return engine::Settings::get("botPolicy", "buy") != "nobuy"; }

engine::RectTransform* rectOf(const engine::Component* c) {
    return c ? c->gameObject()->getComponent<engine::RectTransform>() : nullptr;
}

// The button that opens a collection: the one its badge sits on.
engine::RectTransform* openingButton(const PanelScrollView* panel) {
    // Relies on the badge being a direct child of the button; with any object between them no
    // opener is found.
    if (!panel || !panel->imgNew) return nullptr;
    engine::GameObject* holder = panel->imgNew->gameObject()->parent();
    return holder ? pressable(holder->getComponent<engine::Button>()) : nullptr;
}

// The unlocked slot with the highest unlock level (the first of equals), or null.
const Slot* newestUnlocked(PanelScrollView& panel) {
    // With unlocked levels 3, 7 and 7 and a locked 9, the first 7 is returned: locked slots are
    // skipped and only a strictly higher level replaces the current pick.
    const Slot* newest = nullptr;
    for (const engine::Ref<Slot>& s : panel.getSlot())
        if (s && !s->isLock && (!newest || s->unlockLevel > newest->unlockLevel)) newest = s.get();
    return newest;
}

// The scrolling view of a collection: the parent of its content.
engine::RectTransform* viewOf(const PanelScrollView& panel) {
    if (!panel.content) return nullptr;
    engine::GameObject* view = panel.content->gameObject()->parent();
    return view ? view->getComponent<engine::RectTransform>() : nullptr;
}

// Waits when the close button cannot be pressed, so the bot does not start on other panels while
// the collection is still open.
BotPanelTactics::Move closeCollection(const PanelScrollView& panel) {
    engine::RectTransform* done = boundButton(*panel.gameObject(), &panel, "panelClose");
    return done ? tap(done) : BotPanelTactics::Move{BotPanelTactics::Action::Wait, nullptr};
}

}  // namespace

// Weapons come before levels: a badge, or the caller's wish to look, opens the collection first.
// If its button cannot be pressed, the choice falls through to the level buttons.
BotPanelTactics::Move BotPanelTactics::onUpgrade(const engine::Scene& scene, bool lookAtWeapons) {
    const UIManager* ui = UIManager::instance.get();
    // The interface's own panel when it has one: the bot asks every frame, a scene search is dear.
    const PanelUpgrade* panel = ui && ui->panleUpgrade ? ui->panleUpgrade.get() : scene.findComponent<PanelUpgrade>();
    if (!panel) return {};
    if (ui && ui->panelWeapon) {
        const PanelWeapon* weapons = ui->panelWeapon.get();
        const bool badge = weapons->imgNew && weapons->imgNew->gameObject()->activeInHierarchy();
        if (badge || lookAtWeapons)
            if (engine::RectTransform* opener = openingButton(weapons)) return tap(opener);
    }
    // Tested after the weapons, so a "nobuy" player still visits the collection. The empty move
    // then lets AutoPlayer go on to fight.
    if (!buysLevels()) return {};
    engine::RectTransform* attack = pressable(panel->btnAttackUp.get());
    engine::RectTransform* defense = pressable(panel->btnDefenseUp.get());
    if (attack && defense) {
        const DataManager* data = DataManager::instance.get();
        // Keeps the two levels close together: attack 5 and defense 4 picks defense, while 5 and 5
        // picks attack, as does a missing DataManager.
        const bool defenseBehind = data && data->getDefense() < data->getAttack();
        return tap(defenseBehind ? defense : attack);
    }
    if (attack) return tap(attack);
    if (defense) return tap(defense);
    return {};
}

// Skins are closed without choosing one. For weapons the newest unlocked slot is brought into view
// and tapped; once it is the current slot, the collection is closed.
BotPanelTactics::Move BotPanelTactics::onCollection(const engine::Scene&) {
    const UIManager* ui = UIManager::instance.get();
    if (!ui) return {};
    if (const PanelSkin* skins = ui->panelSkin.get(); shown(skins)) return closeCollection(*skins);
    PanelWeapon* weapons = ui->panelWeapon.get();
    if (!shown(weapons)) return {};
    const Slot* newest = newestUnlocked(*weapons);
    if (newest && weapons->curSlot.get() != newest) {
        engine::RectTransform* slot = rectOf(newest);
        engine::RectTransform* view = viewOf(*weapons);
        if (slot && view) {
            // Along the view's upward axis: where the slot's edges are, 0 at the view's bottom edge
            // and 1 at its top.
            const auto v = view->worldCorners();
            const auto c = slot->worldCorners();
            const engine::Vector2 up = v[1] - v[0];
            // Dividing by the squared length turns the projections into fractions of the view's
            // height. For a view 300 high and a slot reaching from 60 below its bottom edge to 40
            // above it, bottom is -60 * 300 / 90000 = -0.2, so the view is scrolled.
            const float length2 = glm::dot(up, up);
            // A view of no height would divide by zero; the slot is then tapped without scrolling.
            if (length2 > 0) {
                const float top = glm::dot(c[1] - v[0], up) / length2;
                const float bottom = glm::dot(c[0] - v[0], up) / length2;
                // A true flag makes AutoPlayer drag upwards, which suits a slot lying below the
                // view; a slot sticking out at the top needs the opposite drag.
                if (bottom < 0) return {Action::Scroll, view, true};
                if (top > 1) return {Action::Scroll, view, false};
            }
        }
        if (engine::RectTransform* widget = pressable(newest->button.get())) return tap(widget);
    }
    return closeCollection(*weapons);
}

// AutoPlayer passes takeOffer as true only until it has asked for the video; after that the same
// window is answered with its close button.
BotPanelTactics::Move BotPanelTactics::onRandomWeapon(const engine::Scene&, bool takeOffer) {
    const UIManager* ui = UIManager::instance.get();
    const PanelRandomWeapon* panel = ui ? ui->panelRandomWeapon.get() : nullptr;
    if (!shown(panel)) return {};
    if (!panel->mainWindow || !panel->mainWindow->activeInHierarchy()) return {Action::Wait, nullptr};
    if (engine::RectTransform* widget = boundButton(*panel->mainWindow, panel, takeOffer ? "requestRewardAds" : "panelClose"))
        return tap(widget);
    return {Action::Wait, nullptr};
}

// Only the main window's visibility is tested, and a hidden one gives Wait, so callers should ask
// only while the panel itself shows, as AutoPlayer::playDefeat does.
BotPanelTactics::Move BotPanelTactics::onDefeat(const engine::Scene& scene) {
    const PanelDead* panel = scene.findComponent<PanelDead>();
    if (!panel) return {};
    if (!panel->mainWindow || !panel->mainWindow->activeInHierarchy()) return {Action::Wait, nullptr};
    // Once the panel reports that no video is available, the revive offers are passed over and the
    // bot restarts instead of asking again.
    const bool noVideo = panel->testMsg && panel->testMsg->getText() == PanelDead::noVideoMessage;
    // The plain revive is tried first; the attack and defense ones are left out under "nobuy".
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
    // Without a DataManager the stage is unknown and the panel is simply closed.
    const bool rate = data && data->getStage() >= rateFromStage;
    if (engine::RectTransform* widget = boundButton(*panel->mainWindow, panel, rate ? "requestShowMarket" : "closePanel"))
        return tap(widget);
    return {Action::Wait, nullptr};
}

BotPanelTactics::Move BotPanelTactics::onTutor(const engine::Scene& scene) {
    const PanelTutor* panel = shownPanel<PanelTutor>(scene);
    if (!panel) return {};
    if (engine::RectTransform* widget = boundButton(*panel->gameObject(), panel, "panelClose")) return tap(widget);
    // Unlike the other panels, a tutorial without a pressable close button does not hold the bot,
    // which can go on to play under it.
    return {};
}

BotPanelTactics::Move BotPanelTactics::onOption(const engine::Scene& scene) {
    const PanelOption* panel = shownPanel<PanelOption>(scene);
    if (!panel) return {};
    if (engine::RectTransform* widget = boundButton(*panel->gameObject(), panel, "panelClose")) return tap(widget);
    return {Action::Wait, nullptr};
}

// The panel component may exist all through the mode, so the result menu is what decides; until it
// shows, the move is empty.
BotPanelTactics::Move BotPanelTactics::onTimeAttack(const engine::Scene& scene, bool restart) {
    const PanelTimeAttack* panel = scene.findComponent<PanelTimeAttack>();
    if (!panel || !panel->resultMenu || !panel->resultMenu->activeInHierarchy()) return {};
    if (engine::RectTransform* widget = boundButton(*panel->resultMenu, panel, restart ? "restart" : "gotoLevelMode"))
        return tap(widget);
    return {Action::Wait, nullptr};
}

}  // namespace game

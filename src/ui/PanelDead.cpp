/*
 * Runs the defeat panel from opening to revive or restart. Opening fills in the level texts and
 * marks the player as dead, then a routine reveals the window with one of three offers. An offer's
 * button only asks for a video; the reward comes through a separate call to one of the revive
 * methods. Those that add a level do so first and then share revive(), which hides the panel.
 */
#include "ui/PanelDead.h"

#include "combat/AttackObj.h"
#include "combat/Damage.h"
#include "combat/Player.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/SoundManager.h"
#include "flow/DataManager.h"
#include "flow/PlayData.h"
#include "services/GxAnalytics.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "ui/PanelUpgrade.h"
#include "ui/UIManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelDead);

namespace {

// Null when there is no progress store; callers then use level and stage 0 instead of failing.
DataManager* data() { return DataManager::instance.get(); }

void setText(engine::Text* text, const std::string& value) {
    if (text) text->setText(value);
}

std::string levelLabel(int level) { return "Lv" + std::to_string(level); }

// The identity quaternion, with the real part first.
const engine::Quaternion noRotation(1, 0, 0, 0);

}  // namespace

void PanelDead::reflect(engine::Reflector<PanelDead>& r) {
    r.field("panelUp", &PanelDead::panelUp)
        .field("textRestart", &PanelDead::textRestart)
        .field("textRevive", &PanelDead::textRevive)
        .field("textReviveAttack", &PanelDead::textReviveAttack)
        .field("textReviveDefense", &PanelDead::textReviveDefense)
        .field("btnRevive", &PanelDead::btnRevive)
        .field("btnReviveAttack", &PanelDead::btnReviveAttack)
        .field("btnReviveDefense", &PanelDead::btnReviveDefense)
        .field("textCurAttackLevel", &PanelDead::textCurAttackLevel)
        .field("textNextAttackLevel", &PanelDead::textNextAttackLevel)
        .field("textCurDefenseLevel", &PanelDead::textCurDefenseLevel)
        .field("textNextDefenseLevel", &PanelDead::textNextDefenseLevel)
        .field("testMsg", &PanelDead::testMsg)
        .field("mainWindow", &PanelDead::mainWindow)
        .field("player", &PanelDead::player)
        .field("reviveFX", &PanelDead::reviveFX)
        .field("aroundAttack", &PanelDead::aroundAttack)
        .field("sound", &PanelDead::sound)
        .method("panelOpen", &PanelDead::panelOpen)
        .method("restart", &PanelDead::restart)
        .method("requestRewardAds", &PanelDead::requestRewardAds)
        .method("requestReviveAttack", &PanelDead::requestReviveAttack)
        .method("requestReviveDefense", &PanelDead::requestReviveDefense)
        .method("revive", &PanelDead::revive)
        .method("reviveAttack", &PanelDead::reviveAttack)
        .method("reviveDefense", &PanelDead::reviveDefense);
}

Damage PanelDead::burstDamage(int stage) {
    // Power grows linearly with the stage while the other two values stay fixed: stage 7 gives
    // 700, and stage 0 gives a burst with no power.
    return Damage::knockDown(static_cast<float>(stage) * burstPowerPerStage, burstEffectValue, burstUpperValue);
}

// The scene sets these; a layout copied in without them finds the scene's own.
Player* PanelDead::fighter() const { return player ? player.get() : Player::instance.get(); }

// The panel set in the scene wins over the one held by the UI manager. The result can be null, so
// callers have to check it.
PanelUpgrade* PanelDead::upgradePanel() const {
    if (panelUp) return panelUp.get();
    UIManager* ui = UIManager::instance.get();
    return ui ? ui->panleUpgrade.get() : nullptr;
}

// ---- opening -------------------------------------------------------------------------------------

void PanelDead::panelOpen() {
    gameObject()->setActive(true);
    // The window stays hidden until OnOpen has waited, while the object itself is already active.
    if (mainWindow) mainWindow->setActive(false);
    // A message left by an earlier defeat would claim there is no video before anything was asked.
    setText(testMsg.get(), "");
    DataManager* d = data();
    const int attack = d ? d->getAttack() : 0;
    const int defense = d ? d->getDefense() : 0;
    setText(textCurAttackLevel.get(), levelLabel(attack));
    setText(textNextAttackLevel.get(), levelLabel(attack + 1));
    setText(textCurDefenseLevel.get(), levelLabel(defense));
    setText(textNextDefenseLevel.get(), levelLabel(defense + 1));
    // The flag outlives this method: the random weapon panel reads it to tell a weapon earned
    // after a defeat from an ordinary one, and clears it when closing.
    if (d) d->isDead = true;
    if (GxAnalytics::instance) GxAnalytics::instance->Korvane_die_stage(d ? d->getStage() : 0);
    // Opening again during the delay restarts the wait, so one opening leads to one drawn offer.
    stopRoutine("OnOpen");
    startRoutine("OnOpen", OnOpen());
}

engine::Routine PanelDead::OnOpen() {
    co_await engine::seconds(windowDelaySeconds);
    if (mainWindow) mainWindow->setActive(true);
    // The drawn number is cast straight to Offer, so the enum values have to stay 0, 1 and 2, in
    // step with this range.
    showOffer(static_cast<Offer>(engine::Random::range(0, 3)));
}

void PanelDead::showOffer(Offer offer) {
    // Stored even when a button is missing, so offer() reports the draw and not what is visible.
    offer_ = offer;
    if (btnRevive) btnRevive->gameObject()->setActive(offer == Offer::Revive);
    if (btnReviveAttack) btnReviveAttack->gameObject()->setActive(offer == Offer::ReviveAttack);
    if (btnReviveDefense) btnReviveDefense->gameObject()->setActive(offer == Offer::ReviveDefense);
}

// ---- the buttons ---------------------------------------------------------------------------------

void PanelDead::restart() {
    if (GxAnalytics::instance) GxAnalytics::instance->logEvent("Play", "retry_", "button");
    // Cleared before the load because the flag is static and would otherwise carry over into the
    // reloaded scene.
    PlayData::isRandomWeapon = false;
    scene()->loadScene("Play");
}

void PanelDead::requestRewardAds() { request("reward_revive", "Revive"); }
void PanelDead::requestReviveAttack() { request("reward_revive_attack", "ReviveAttack"); }
void PanelDead::requestReviveDefense() { request("reward_revive_defense", "ReviveDefense"); }

// Tries the networks in a fixed order and stops at the first that accepts. The slot names belong
// to the primary network and the placement names to the secondary one. The message appears when
// neither accepts, which includes the case where neither exists. No reward is given here.
void PanelDead::request(const char* slot, const char* placement) {
    if (PrimaryAds::instance && PrimaryAds::instance->showRewardAd(slot)) return;
    if (SecondaryAds::instance && SecondaryAds::instance->showAds(placement)) return;
    setText(testMsg.get(), noVideoMessage);
}

// ---- the rewards ---------------------------------------------------------------------------------

void PanelDead::revive() {
    Player* p = fighter();
    if (p) {
        // Read once, so the effect and the burst share the same centre, taken before the fighter
        // is revived.
        const engine::Vector3 at = p->centerPosition();
        if (reviveFX) scene()->instantiate(*reviveFX, at, noRotation);
        launchBurst(*p, at);
        p->characterRevive();
    }
    // From here on the steps run even without a fighter, so the panel closes in that case too.
    if (sound.snd)
        if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(sound);
    if (GxAnalytics::instance) GxAnalytics::instance->logEvent("Ad", "ad_", "die_continue");
    gameObject()->setActive(false);
}

void PanelDead::launchBurst(Player& p, engine::Vector3 at) {
    if (!aroundAttack) return;
    // The whole object carrying the attack is copied, and the copy is configured below; the
    // template keeps its own settings and can serve the next revive.
    engine::GameObject* copy = scene()->instantiate(*aroundAttack->gameObject(), at, noRotation);
    const int stage = data() ? data()->getStage() : 0;
    if (auto* attack = copy->getComponent<SingleAttack>())
        attack->setInfo(&p, burstDamage(stage), engine::Vector3(0.0f), 0.0f, p.attackLayer, true);
    // Scheduled whether or not the copy had an attack component, so no copy is left behind; it
    // lives for 0.2 seconds.
    scene()->destroy(copy, burstLifeSeconds);
}

void PanelDead::reviveAttack() {
    // The level is raised before the revive, which ends by hiding this panel. If no upgrade panel
    // is found the level is skipped but the fighter still revives.
    if (PanelUpgrade* up = upgradePanel()) up->upgradeAttackAds();
    revive();
}

void PanelDead::reviveDefense() {
    if (PanelUpgrade* up = upgradePanel()) up->upgradeDefenseAds();
    revive();
}

}  // namespace game

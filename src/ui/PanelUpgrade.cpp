/*
 * Reads the stored attack and defense levels, shows each as a row with a price and one button, and
 * raises them. Buying, free and video levels all end in grantLevel, which writes the new level to
 * DataManager, passes it to the fighter's stats and redraws both rows. A purchase takes the coins
 * before that; a video level adds its count and the button hold-back after it. The panel keeps no
 * copy of levels or coins, so a change made elsewhere shows only after updateState runs again.
 */
#include "ui/PanelUpgrade.h"

#include "combat/Player.h"
#include "combat/Stats.h"
#include "engine/core/Saturate.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/SoundManager.h"
#include "flow/DataManager.h"
#include "flow/PlayData.h"
#include "services/EventConditions.h"
#include "services/GxAnalytics.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "ui/GxLocalization.h"
#include "ui/PanelUI.h"
#include "ui/UIManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelUpgrade);

namespace {

DataManager* data() { return DataManager::instance.get(); }

// A widget reference may be empty, so a layout can leave out a label or button without every
// caller having to test for it.
void setText(engine::Text* text, const std::string& value) {
    if (text) text->setText(value);
}

void show(engine::Button* button, bool on) {
    if (button) button->gameObject()->setActive(on);
}

}  // namespace

// The strings are the names by which fields and methods are reached from outside the class, so
// renaming a member must leave its string alone or change every user of it.
void PanelUpgrade::reflect(engine::Reflector<PanelUpgrade>& r) {
    r.field("panelUI", &PanelUpgrade::panelUI)
        .field("player", &PanelUpgrade::player)
        .field("textAttack", &PanelUpgrade::textAttack)
        .field("textDefense", &PanelUpgrade::textDefense)
        .field("textAttackLevel", &PanelUpgrade::textAttackLevel)
        .field("textDefenseLevel", &PanelUpgrade::textDefenseLevel)
        .field("textAttackCost", &PanelUpgrade::textAttackCost)
        .field("textDefenseCost", &PanelUpgrade::textDefenseCost)
        .field("upFX", &PanelUpgrade::upFX)
        .field("btnAttackUp", &PanelUpgrade::btnAttackUp)
        .field("btnAttackUpAds", &PanelUpgrade::btnAttackUpAds)
        .field("btnDefenseUp", &PanelUpgrade::btnDefenseUp)
        .field("btnDefenseUpAds", &PanelUpgrade::btnDefenseUpAds)
        .field("textAttackFree", &PanelUpgrade::textAttackFree)
        .field("textDefenseFree", &PanelUpgrade::textDefenseFree)
        .field("lastAdsUp", &PanelUpgrade::lastAdsUp)
        .field("levelupSound", &PanelUpgrade::levelupSound)
        .field("textWeapon", &PanelUpgrade::textWeapon)
        .field("textSkin", &PanelUpgrade::textSkin)
        .field("textLeaderboard", &PanelUpgrade::textLeaderboard)
        .field("textTimeattack", &PanelUpgrade::textTimeattack)
        .field("btnTimeattack", &PanelUpgrade::btnTimeattack)
        .method("panelOpen", &PanelUpgrade::panelOpen)
        .method("panelClose", &PanelUpgrade::panelClose)
        .method("updateState", &PanelUpgrade::updateState)
        .method("upgradeAttack", &PanelUpgrade::upgradeAttack)
        .method("upgradeDefense", &PanelUpgrade::upgradeDefense)
        .method("upgradeAttackFree", &PanelUpgrade::upgradeAttackFree)
        .method("requestAttackAds", &PanelUpgrade::requestAttackAds)
        .method("requestDefenseAds", &PanelUpgrade::requestDefenseAds)
        .method("upgradeAttackAds", &PanelUpgrade::upgradeAttackAds)
        .method("upgradeDefenseAds", &PanelUpgrade::upgradeDefenseAds)
        .method("playLevelupSound", &PanelUpgrade::playLevelupSound)
        .method("showLeaderboard", &PanelUpgrade::showLeaderboard)
        .method("timeAttackMode", &PanelUpgrade::timeAttackMode);
}

// The scene sets the fighter and the HUD; a layout copied in without them finds the scene's own.
Player* PanelUpgrade::fighter() const { return player ? player.get() : Player::instance.get(); }

// The panel's own reference wins over the one in UIManager. The result is null when neither
// exists, so callers have to test it.
PanelUI* PanelUpgrade::hud() const {
    if (panelUI) return panelUI.get();
    UIManager* ui = UIManager::instance.get();
    return ui ? ui->panelUI.get() : nullptr;
}

// ---- opening and the displayed state ---------------------------------------------------------------

void PanelUpgrade::panelOpen() {
    gameObject()->setActive(true);
    const GxLocalization* loc = GxLocalization::instance.get();
    // This has to come before updateState, which puts strLevel directly in front of the numbers.
    // Without a service or a translation the labels show the bare number.
    strLevel = loc ? loc->getCurLanguageString("lang", "level").value_or("") : "";
    updateState();
    show(btnTimeattack.get(), false);
}

void PanelUpgrade::panelClose() { gameObject()->setActive(false); }

void PanelUpgrade::updateState() {
    DataManager* d = data();
    if (!d) return;
    const int coins = d->getCoin();
    const int attack = d->getAttack();
    const int defense = d->getDefense();
    setText(textAttackLevel.get(), strLevel + std::to_string(attack));
    setText(textDefenseLevel.get(), strLevel + std::to_string(defense));
    // A hold-back cut short by closing the panel ends here once its time is over.
    if (engine::Time::time() > static_cast<double>(lastAdsUp) + adsHoldBackSeconds) setAdsClickable(true);
    showRow(coins, attack, textAttackCost.get(), btnAttackUp.get(), btnAttackUpAds.get());
    showRow(coins, defense, textDefenseCost.get(), btnDefenseUp.get(), btnDefenseUpAds.get());
}

// Exactly one of the row's two buttons is active afterwards. At level 3 the price is 3 x 50 + 100
// = 250: with 250 coins the buy button shows, with 249 the video button.
void PanelUpgrade::showRow(int coins, int level, engine::Text* cost, engine::Button* buy, engine::Button* ads) {
    const int64_t price = priceOf(level);
    setText(cost, std::to_string(price));
    // The subtraction is done in 64 bits because the price of a very high level exceeds the int
    // range.
    const bool affordable = static_cast<int64_t>(coins) - price >= 0;
    show(buy, affordable);
    show(ads, !affordable);
}

// This changes only whether the buttons respond, while showRow decides whether they are visible. A
// redraw during the hold-back can therefore show a video button that still cannot be pressed.
void PanelUpgrade::setAdsClickable(bool on) {
    if (btnAttackUpAds) btnAttackUpAds->setInteractable(on);
    if (btnDefenseUpAds) btnDefenseUpAds->setInteractable(on);
}

// ---- levels --------------------------------------------------------------------------------------

void PanelUpgrade::upgradeAttack() { buyLevel(Row::Attack); }
void PanelUpgrade::upgradeDefense() { buyLevel(Row::Defense); }
void PanelUpgrade::upgradeAttackFree() { grantLevel(Row::Attack); }

// The hold-back comes last because grantLevel redraws the panel, and that redraw may make the
// video buttons clickable again.
void PanelUpgrade::upgradeAttackAds() {
    grantLevel(Row::Attack);
    countVideoLevel(Row::Attack);
    startButtonHoldBack();
}

void PanelUpgrade::upgradeDefenseAds() {
    grantLevel(Row::Defense);
    countVideoLevel(Row::Defense);
    startButtonHoldBack();
}

// The price is worked out from the level before the purchase: going from level 2 to 3 costs 2 x 50
// + 100 = 200 coins.
void PanelUpgrade::buyLevel(Row row) {
    DataManager* d = data();
    if (!d) return;
    const int level = row == Row::Attack ? d->getAttack() : d->getDefense();
    const int64_t price = priceOf(level);
    // Past this test the price is no larger than the coin count, so narrowing it to int below
    // loses nothing.
    if (d->getCoin() < price) return;
    // The coins are taken before the level is granted, because grantLevel redraws the rows from
    // the remaining coins. In the other order a buy button could stay visible for a level that is
    // no longer affordable.
    d->addCoin(-static_cast<int>(price));
    grantLevel(row);
}

// Raises one level without asking for payment; callers settle the coins or the video themselves.
// Without a DataManager nothing happens at all, not even the effect or the sound.
void PanelUpgrade::grantLevel(Row row) {
    DataManager* d = data();
    if (!d) return;
    const bool attack = row == Row::Attack;
    // At the largest int the level stays where it is instead of wrapping to a negative number.
    const int level = engine::saturatingAdd(attack ? d->getAttack() : d->getDefense(), 1);
    if (attack)
        d->setAttack(level);
    else
        d->setDefense(level);

    Player* p = fighter();
    if (p && p->stats) {
        Stats& stats = *p->stats;
        if (attack) {
            stats.setAttackLevel(level);
        } else {
            stats.setDefenseLevel(level);
            // The health values are read after setDefenseLevel, so the bar shows them as they
            // stand at the new level. An attack level leaves the bar alone.
            if (PanelUI* h = hud()) h->setHPBar(stats.maxHP, stats.curHP);
        }
    }
    // The effect needs the fighter for its position, so without one only the sound plays. The
    // quaternion, w first, means no rotation.
    if (p && upFX) scene()->instantiate(*upFX, p->centerPosition(), engine::Quaternion(1, 0, 0, 0));
    playLevelupSound();
    // The redraw must follow the store above, since it reads the level and the next price back
    // from DataManager.
    updateState();
    if (GxLeaderboard::instance)
        GxLeaderboard::instance->scoreUpdate(attack ? "attack" : "defense", static_cast<int64_t>(level));
}

void PanelUpgrade::countVideoLevel(Row row) {
    GxAnalytics* analytics = GxAnalytics::instance.get();
    if (!analytics) return;
    // The counters are loaded, one of them is raised and the whole set is saved again, so the
    // other values in it are carried over unchanged.
    EventConditions counters = analytics->loadEventCondition();
    if (row == Row::Attack)
        ++counters.attackAdCount;
    else
        ++counters.defenseAdCount;
    analytics->saveEventCondition(counters);
}

// ---- videos --------------------------------------------------------------------------------------

void PanelUpgrade::requestAttackAds() {
    // The second provider is asked only when the first is absent or reports that it showed
    // nothing. No level is granted here; upgradeAttackAds does that.
    if (PrimaryAds::instance && PrimaryAds::instance->showRewardAd("reward_attackup")) return;
    if (SecondaryAds::instance) SecondaryAds::instance->showAds("Attack");
}

void PanelUpgrade::requestDefenseAds() {
    if (PrimaryAds::instance && PrimaryAds::instance->showRewardAd("reward_defenseup")) return;
    if (SecondaryAds::instance) SecondaryAds::instance->showAds("Defense");
}

void PanelUpgrade::startButtonHoldBack() {
    // A level granted while the panel is closed (a revive with a bonus) holds nothing back.
    if (!gameObject()->activeInHierarchy()) return;
    // A routine still running from an earlier video must be stopped first. With videos at 0 s and
    // 2 s, the old one would free the buttons at 3 s instead of 5 s.
    stopRoutine("buttonActive");
    startRoutine("buttonActive", buttonActive());
}

engine::Routine PanelUpgrade::buttonActive() {
    setAdsClickable(false);
    // The start time is kept so that updateState can end the hold-back when this routine never
    // reaches its last line.
    lastAdsUp = static_cast<float>(engine::Time::time());
    co_await engine::seconds(adsHoldBackSeconds);
    setAdsClickable(true);
}

// ---- the other buttons ---------------------------------------------------------------------------

void PanelUpgrade::playLevelupSound() {
    if (!levelupSound.snd) return;
    if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(levelupSound);
}

void PanelUpgrade::showLeaderboard() {
    GxLeaderboard* board = GxLeaderboard::instance.get();
    if (!board) return;
    // Only a press by a signed-in player is counted, but the board is asked to open either way.
    if (board->isAuthenicated() && GxAnalytics::instance) GxAnalytics::instance->Korvane_rank_button();
    board->showLeaderboard();
}

void PanelUpgrade::timeAttackMode() {
    // The mode is a static of PlayData and not part of this scene, so it is still set once the new
    // scene has loaded.
    PlayData::gameMode = PlayData::GameMode::TimeAttack;
    scene()->loadScene("Play");
}

}  // namespace game

/*
 * Pays the reward when the panel opens, then waits for the player's choice. rewardNoThanks() goes
 * straight to the next stage; requestXTen() only asks for a video and pays nothing. xTen() starts
 * the OnXTen() routine, which pays the bonus, launches the coins one by one and then moves on
 * itself. Both ways end in callNextStage(), and neither closes this panel.
 */
#include "ui/PanelResult.h"

#include <string>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "engine/widgets/Button.h"
#include "feedback/SoundManager.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "services/GxAnalytics.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"

namespace game {

KNOCKOUT_COMPONENT(PanelResult);

namespace {
int storedStage() { return DataManager::instance ? DataManager::instance->getStage() : 0; }
void callNextStage() {
    if (GameManager::instance) GameManager::instance->nextStage();
}
}  // namespace

void PanelResult::panelOpen(int _reward) {
    gameObject()->setActive(true);
    // Kept because OnXTen() computes the bonus from it later.
    reward = _reward;
    // OnXTen() leaves this button hidden and the other one disabled, so each opening restores
    // both.
    if (btnNo) btnNo->gameObject()->setActive(true);
    setXtenClickable(true);
    if (textReward) textReward->setText(std::string("+").append(std::to_string(reward)));
    // Paid before any choice is made, so the plain reward does not depend on which button follows.
    if (DataManager::instance) DataManager::instance->addCoin(reward);
    if (SoundManager::instance) SoundManager::instance->playBGM();
}

void PanelResult::panelClose() {
    if (SoundManager::instance) SoundManager::instance->stopBGM();
    gameObject()->setActive(false);
}

void PanelResult::rewardNoThanks() {
    if (GxAnalytics::instance) GxAnalytics::instance->Korvane_clear_stage_next(storedStage());
    callNextStage();
}

void PanelResult::requestXTen() {
    // The second network is asked only when the first is absent or returns false, so one press
    // does not request two videos.
    if (PrimaryAds::instance && PrimaryAds::instance->showRewardAd("reward_xten")) return;
    if (SecondaryAds::instance) SecondaryAds::instance->showAds("XTen");
}

void PanelResult::xTen() { startRoutine("OnXTen", OnXTen()); }

void PanelResult::setXtenClickable(bool on) {
    if (!btnXten) return;
    if (auto* button = btnXten->gameObject()->getComponent<engine::Button>()) button->setInteractable(on);
}

void PanelResult::launchCoin() {
    // The flying coins are decoration: the bonus is already added when they start, so a missing
    // reference costs the player nothing.
    if (!coinTemplate || !btnXten || !movingCoinTargetPos) return;
    const engine::Vector2 centre = btnXten->getAnchoredPosition();
    // Each axis is drawn on its own, so the coins start inside a square around the button: a
    // centre of (0, 0) gives -100 to 100 on both axes.
    const engine::Vector2 start(engine::Random::range(centre.x - showerSpread, centre.x + showerSpread),
                                engine::Random::range(centre.y - showerSpread, centre.y + showerSpread));
    engine::GameObject* copy = scene()->instantiate(*coinTemplate->gameObject());
    auto* coin = copy->getComponent<MovingCoin>();
    if (!coin) return;
    coin->init(gameObject()->getComponent<engine::RectTransform>());
    coin->move(start, movingCoinTargetPos->getAnchoredPosition());
}

engine::Routine PanelResult::OnXTen() {
    if (btnNo) btnNo->gameObject()->setActive(false);
    setXtenClickable(false);
    // Comes on top of the reward paid at opening: a reward of 50 adds 500 here, 550 in all. Paying
    // before the shower means the coins do not depend on the animation reaching its end.
    if (DataManager::instance) DataManager::instance->addCoin(reward * 10);
    double last = 0;
    int count = 0;
    for (;;) {
        // At most one coin leaves per frame, since last is set to the present time and lost
        // intervals are not made up. At a steady 60 frames a second a coin leaves every second
        // frame, so 41 coins take about 1.3 seconds; slower frames stretch the shower.
        if (last + showerInterval < engine::Time::time()) {
            last = engine::Time::time();
            ++count;
            launchCoin();
            if (count >= showerCoins) {
                if (GxAnalytics::instance) GxAnalytics::instance->logEvent("Ad", "ad_", "rewardX10");
                // The last coin has only just been launched, so this wait gives it time to fly
                // before the stage changes.
                co_await engine::seconds(showerTail);
                callNextStage();
                co_return;
            }
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game

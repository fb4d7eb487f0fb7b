/*
 * Keeps the settings of the coin shower, the scene references and the reward that links the
 * opening to the later bonus. The routine and its helpers are private, so outside code starts the
 * shower through xTen(). reflect() makes the scene references and the public actions reachable by
 * name.
 */
#pragma once
// The stage result: pays the coins taken in the stage at once and offers ten times more for a
// rewarded video, paid as a shower of 41 coin icons before the next stage.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "ui/MovingCoin.h"

namespace game {

class PanelResult : public engine::Component {
public:
    static constexpr int showerCoins = 41;
    // Seconds between two launches at the least; the test runs once per frame, so the real gap is
    // a whole number of frames.
    static constexpr float showerInterval = 0.03f;
    // Half the side of the square around the button in which the coins start.
    static constexpr float showerSpread = 100.0f;
    static constexpr float showerTail = 2.0f;

    engine::Ref<engine::Text> textClear;
    engine::Ref<engine::Text> textNo;
    engine::Ref<engine::Text> textReward;
    // Held as a RectTransform because its position is the centre of the shower; the Button on the
    // same object is looked up when needed.
    engine::Ref<engine::RectTransform> btnXten;
    engine::Ref<engine::RectTransform> btnNo;
    engine::Ref<engine::RectTransform> movingCoinTargetPos;
    engine::Ref<MovingCoin> coinTemplate;
    // Set by panelOpen() and not registered in reflect(), as it is not a scene setting.
    int reward = 0;

    static void reflect(engine::Reflector<PanelResult>& r) {
        r.field("textClear", &PanelResult::textClear)
            .field("textNo", &PanelResult::textNo)
            .field("textReward", &PanelResult::textReward)
            .field("btnXten", &PanelResult::btnXten)
            .field("btnNo", &PanelResult::btnNo)
            .field("movingCoinTargetPos", &PanelResult::movingCoinTargetPos)
            .field("coinTemplate", &PanelResult::coinTemplate)
            .method("panelOpen", &PanelResult::panelOpen)
            .method("panelClose", &PanelResult::panelClose)
            .method("rewardNoThanks", &PanelResult::rewardNoThanks)
            .method("requestXTen", &PanelResult::requestXTen)
            .method("xTen", &PanelResult::xTen);
    }

    // Adds _reward to the coins on every call, so call it once per cleared stage.
    void panelOpen(int _reward);
    void panelClose();
    void rewardNoThanks();
    void requestXTen();
    void xTen();

private:
    engine::Routine OnXTen();
    void setXtenClickable(bool on);
    void launchCoin();
};

}  // namespace game

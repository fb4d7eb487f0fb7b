#pragma once
// The heads-up display: coins, the stage label and progress bar, the player's health bar and number,
// the next-weapon widget and the anger gauge. It only formats what other parts push into it.
//
// The time-attack panel belongs to a feature that may be absent from a build: it is held as a plain
// object and reached by its method names, and skipped when missing.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "flow/PlayData.h"
#include "ui/AngerGauge.h"
#include "ui/NextWeaponViewer.h"

namespace game {

class PanelUI : public engine::Component {
public:
    using delegateSetHP = std::function<void(float _max, float _current)>;

    static constexpr float stageGaugeWidth = 240.0f;
    static constexpr float hpBarWidth = 200.0f;

    engine::Ref<engine::GameObject> levelInfoRoot;
    engine::Ref<engine::Text> textCoin;
    engine::Ref<engine::Text> textCurStage;
    engine::Ref<engine::Text> textCurStageNumber;
    engine::Ref<engine::Text> textNextStageNumber;
    engine::Ref<engine::Image> imgGauge;
    engine::Ref<engine::Image> imgHPBar;
    engine::Ref<engine::Text> textHP;
    engine::Ref<NextWeaponViewer> nextWeapon;
    engine::Ref<AngerGauge> angerGauge;
    engine::Ref<engine::GameObject> panelTimeAttack;

    static void reflect(engine::Reflector<PanelUI>& r) {
        r.field("levelInfoRoot", &PanelUI::levelInfoRoot)
            .field("textCoin", &PanelUI::textCoin)
            .field("textCurStage", &PanelUI::textCurStage)
            .field("textCurStageNumber", &PanelUI::textCurStageNumber)
            .field("textNextStageNumber", &PanelUI::textNextStageNumber)
            .field("imgGauge", &PanelUI::imgGauge)
            .field("imgHPBar", &PanelUI::imgHPBar)
            .field("textHP", &PanelUI::textHP)
            .field("nextWeapon", &PanelUI::nextWeapon)
            .field("angerGauge", &PanelUI::angerGauge)
            .field("panelTimeAttack", &PanelUI::panelTimeAttack)
            .method("showmethemoney", &PanelUI::showmethemoney);
    }

    void initHud(PlayData::GameMode gamemode);
    void setCoin(int curCoin);
    void setStage(int curStage);
    void setStageGauge(float per);
    void setHPBar(float maxHP, float curHP);
    void showmethemoney();

    // The next-weapon viewer's close(), when the HUD has one.
    void closeNextWeapon();
};

}  // namespace game

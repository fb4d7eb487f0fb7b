/*
 * Writes the values it is given straight into the HUD's widgets and skips those the scene lacks.
 * No value is stored here, so callers must pass the new one at every change. Both bars are drawn
 * by width, as a fraction of their full length.
 */
#include "ui/PanelUI.h"

#include <algorithm>
#include <string>

#include "engine/core/Saturate.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/RectTransform.h"
#include "flow/DataManager.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(PanelUI);

namespace {
void setWidth(const engine::Ref<engine::Image>& img, float width) {
    if (!img) return;
    if (engine::RectTransform* rt = img->rectTransform()) rt->setWidth(width);
}
}  // namespace

void PanelUI::initHud(PlayData::GameMode gamemode) {
    const bool stageMode = gamemode == PlayData::GameMode::Stage;
    if (levelInfoRoot) levelInfoRoot->setActive(stageMode);
    if (!panelTimeAttack) return;
    if (stageMode) panelTimeAttack->setActive(false);
    else panelTimeAttack->sendMessage("panelOpen");
}

void PanelUI::setCoin(int curCoin) {
    if (textCoin) textCoin->setText(std::to_string(curCoin));
}

void PanelUI::setStage(int curStage) {
    std::string word;
    if (GxLocalization::instance) word = GxLocalization::instance->getCurLanguageString("lang", "stage").value_or("");
    if (textCurStage) textCurStage->setText(word + " " + std::to_string(curStage));
    if (textCurStageNumber) textCurStageNumber->setText(std::to_string(curStage));
    // The next number stops at 999: stage 998 shows 999, and so does stage 999.
    if (textNextStageNumber) textNextStageNumber->setText(std::to_string(curStage >= 999 ? 999 : curStage + 1));
    // A new stage starts with an empty gauge.
    setStageGauge(0);
}

void PanelUI::setStageGauge(float per) { setWidth(imgGauge, per * stageGaugeWidth); }

void PanelUI::setHPBar(float maxHP, float curHP) {
    // A maximum of zero or less gives an empty bar instead of a division by zero; 30 of 120 fills
    // a quarter.
    setWidth(imgHPBar, maxHP > 0 ? curHP / maxHP * hpBarWidth : 0.0f);
    // The text needs a whole number, and a plain cast of a float beyond the int range would be
    // undefined.
    if (textHP) textHP->setText(std::to_string(engine::saturatingInt(curHP)));
}

void PanelUI::showmethemoney() {
    if (DataManager::instance) DataManager::instance->addCoin(99999);
}

void PanelUI::closeNextWeapon() {
    if (nextWeapon) nextWeapon->close();
}

}  // namespace game

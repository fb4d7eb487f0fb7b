#pragma once
// The upgrade panel of a stage's start area: both levels with their prices, a buy button per row
// when the coins suffice and a rewarded-video button in its place when they do not. A level gained
// either way is stored at once, applied to the fighter, celebrated with an effect and a sound and
// posted to its leaderboard. After a level paid by a video both video buttons are held back for
// three seconds. The panel also carries the skin, weapon and leaderboard buttons and a time-attack
// button that every opening hides.
//
//   UIManager::instance->panleUpgrade->panelOpen();   // the check point, when the player walks in
//   price of the next level = stored level x 50 + 100
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "feedback/SoundInfo.h"

namespace game {

class PanelUI;
class Player;

class PanelUpgrade : public engine::Component {
public:
    static constexpr int pricePerLevel = 50;
    static constexpr int basePrice = 100;
    static constexpr float adsHoldBackSeconds = 3.0f;

    engine::Ref<PanelUI> panelUI;
    engine::Ref<Player> player;
    engine::Ref<engine::Text> textAttack;
    engine::Ref<engine::Text> textDefense;
    engine::Ref<engine::Text> textAttackLevel;
    engine::Ref<engine::Text> textDefenseLevel;
    engine::Ref<engine::Text> textAttackCost;
    engine::Ref<engine::Text> textDefenseCost;
    engine::Ref<engine::GameObject> upFX;
    engine::Ref<engine::Button> btnAttackUp;
    engine::Ref<engine::Button> btnAttackUpAds;
    engine::Ref<engine::Button> btnDefenseUp;
    engine::Ref<engine::Button> btnDefenseUpAds;
    engine::Ref<engine::Text> textAttackFree;
    engine::Ref<engine::Text> textDefenseFree;
    float lastAdsUp = 0;
    SoundInfo levelupSound;
    engine::Ref<engine::Text> textWeapon;
    engine::Ref<engine::Text> textSkin;
    engine::Ref<engine::Text> textLeaderboard;
    engine::Ref<engine::Text> textTimeattack;
    engine::Ref<engine::Button> btnTimeattack;
    std::string strLevel;

    static void reflect(engine::Reflector<PanelUpgrade>& r);

    // Coins for the level after `level`. Wide, so that no stored level can wrap it.
    static int64_t priceOf(int level) { return static_cast<int64_t>(level) * pricePerLevel + basePrice; }

    void panelOpen();
    void panelClose();
    void updateState();

    void upgradeAttack();
    void upgradeDefense();
    void upgradeAttackFree();
    void requestAttackAds();
    void requestDefenseAds();
    void upgradeAttackAds();
    void upgradeDefenseAds();

    void playLevelupSound();
    void showLeaderboard();
    void timeAttackMode();

    // Starts the hold-back of the video buttons (routine "buttonActive").
    void startButtonHoldBack();
    engine::Routine buttonActive();

private:
    enum class Row { Attack, Defense };

    void buyLevel(Row row);
    void grantLevel(Row row);
    void countVideoLevel(Row row);
    void showRow(int coins, int level, engine::Text* cost, engine::Button* buy, engine::Button* ads);
    void setAdsClickable(bool on);
    Player* fighter() const;
    PanelUI* hud() const;
};

}  // namespace game

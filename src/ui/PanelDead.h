#pragma once
// The defeat panel of stage mode. It previews the current and next attack and defense levels and,
// after one second, shows its window: a restart button and one revive offer drawn at random from
// three (plain, with an attack level, with a defense level), each paid by a rewarded video. A revive
// brings the fighter back where it fell and sets off a burst around it that knocks down the enemy
// it strikes with stage x 100 power. Restart reloads the play scene at the stored stage.
//
//   GameManager::OnPlayerDead -> UIManager::instance->panelDead->panelOpen();
//   the networks pay revive(), reviveAttack() and reviveDefense() (bound by the game flow).
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "feedback/SoundInfo.h"

namespace game {

class PanelUpgrade;
class Player;
class SingleAttack;
struct Damage;

class PanelDead : public engine::Component {
public:
    static constexpr float windowDelaySeconds = 1.0f;
    static constexpr float burstPowerPerStage = 100.0f;
    static constexpr float burstEffectValue = 1000.0f;
    static constexpr float burstUpperValue = 0.62f;
    static constexpr float burstLifeSeconds = 0.2f;
    static inline const std::string noVideoMessage = "광고 소진";

    enum class Offer { Revive = 0, ReviveAttack = 1, ReviveDefense = 2 };

    engine::Ref<PanelUpgrade> panelUp;
    engine::Ref<engine::Text> textRestart;
    engine::Ref<engine::Text> textRevive;
    engine::Ref<engine::Text> textReviveAttack;
    engine::Ref<engine::Text> textReviveDefense;
    engine::Ref<engine::Button> btnRevive;
    engine::Ref<engine::Button> btnReviveAttack;
    engine::Ref<engine::Button> btnReviveDefense;
    engine::Ref<engine::Text> textCurAttackLevel;
    engine::Ref<engine::Text> textNextAttackLevel;
    engine::Ref<engine::Text> textCurDefenseLevel;
    engine::Ref<engine::Text> textNextDefenseLevel;
    engine::Ref<engine::Text> testMsg;
    engine::Ref<engine::GameObject> mainWindow;
    engine::Ref<Player> player;
    engine::Ref<engine::GameObject> reviveFX;
    engine::Ref<SingleAttack> aroundAttack;
    SoundInfo sound;

    static void reflect(engine::Reflector<PanelDead>& r);

    // The damage record of the revive burst at a stage.
    static Damage burstDamage(int stage);

    void panelOpen();
    void restart();
    void requestRewardAds();
    void requestReviveAttack();
    void requestReviveDefense();
    void revive();
    void reviveAttack();
    void reviveDefense();

    // The offer shown by the last opening (valid once the window is up).
    Offer offer() const { return offer_; }

    engine::Routine OnOpen();

private:
    void request(const char* slot, const char* placement);
    void showOffer(Offer offer);
    void launchBurst(Player& p, engine::Vector3 at);
    Player* fighter() const;
    PanelUpgrade* upgradePanel() const;

    Offer offer_ = Offer::Revive;
};

}  // namespace game

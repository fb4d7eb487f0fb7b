#pragma once
// The controller of the play scene. It waits for the persistent services, applies the stored
// settings, binds the seven rewarded-video callbacks, then sets up the interface, the player and the
// stage of the stored stage number. It runs the stage cycle: stage won -> dance and result panel ->
// fade -> next stage, and hands a death to the defeat panel (stage mode) or the time-attack result.
//
// Other parts reach it through GameManager::instance: the gold box and the finish flag start the
// dance with stageFinish(); the result panel calls nextStage().
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"

namespace game {

class UIManager;
class Player;
class GxCam;
class PlayerSkinChanger;
class PlayerWeaponChanger;
class Stage;
class PanelUI;

class GameManager : public engine::Component {
public:
    static inline engine::Ref<GameManager> instance;

    // Reward entries bound by position on each ad manager, in this order.
    enum RewardSlot { Revive = 0, RandomWeapon, AttackUp, DefenseUp, ReviveAttack, ReviveDefense, XTen };
    static constexpr int rewardSlotCount = 7;
    static constexpr int lastTemplateStage = 100;
    static constexpr int firstRandomTemplate = 7;
    static inline const std::string assetBundleError = "Failed to laod AssetBundle!";

    bool isTest = false;
    engine::Ref<UIManager> uiManager;
    engine::Ref<Player> player;
    engine::Ref<GxCam> cam;
    engine::Ref<PlayerSkinChanger> skinChanger;
    engine::Ref<PlayerWeaponChanger> weaponChanger;
    engine::Ref<engine::GameObject> testStage;
    std::vector<std::string> stageName;
    engine::Ref<Stage> curStage;

    static void reflect(engine::Reflector<GameManager>& r);

    // The archive holding the template of a stage number.
    static std::string getBundleName(int stageNameIndex);

    // The run's progress in the headless summary: stored stage, coins, skin and weapon, the
    // unlocked collection counts, and the stages cleared and deaths of this application run.
    static void reportProgress();

    void awake() override;
    void start() override;

    void gameInit();
    void OnUIInit();
    void OnPlayerInit();
    void OnLevelInit();
    void OnPlayerDead();
    void stageFinish();
    void nextStage();

    engine::Routine OnWaitingData();
    bool startThroughLoading();
    engine::Routine OnDanceScene();
    engine::Routine OnStageFinish();

    // The template index and archive of the last stage set-up (tests, diagnostics).
    int lastTemplateIndex() const { return lastTemplateIndex_; }
    const std::string& lastBundleName() const { return lastBundleName_; }
    const std::string& lastTemplateName() const { return lastTemplateName_; }

private:
    void applyStoredSettings();
    void bindRewards();
    bool buildStage(int n);
    void prepareNextStage(int n);
    engine::GameObject* loadTemplate(const std::string& archive, const std::string& name);
    engine::GameObject* loadStandIn(int n);
    engine::GameObject* editorTestStage();
    void placePlayer();
    void checkCollections(int n);
    void showTimeAttackResult(bool success);
    PanelUI* hud() const;
    int storedStage() const;

    int lastTemplateIndex_ = 0;
    std::string lastBundleName_;
    std::string lastTemplateName_;
};

}  // namespace game

/*
 * Brings the play scene up and carries the player from one stage to the next. A start routine
 * waits for the progress store and both ad managers, binds the video rewards, then sets up UI,
 * player and level in that order. A death comes back through a delegate on the player and opens a
 * panel. A win runs stageFinish for the dance and the result, then nextStage, which fades out,
 * advances the stage number and sets up the level again. The stage in play is held in curStage,
 * and the last-template fields record what it was built from.
 */
#include "flow/GameManager.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "combat/AddedPower.h"
#include "combat/Player.h"
#include "combat/PlayerSkinChanger.h"
#include "combat/PlayerWeaponChanger.h"
#include "combat/Stats.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/navigation/NavMesh.h"
#include "engine/storage/Archive.h"
#include "engine/storage/Paths.h"
#include "feedback/GxCam.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "flow/DataManager.h"
#include "flow/PanelLoading.h"
#include "flow/PlayData.h"
#include "flow/StageReport.h"
#include "services/GxAnalytics.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "stage/Stage.h"
#include "ui/NextWeaponViewer.h"
#include "ui/PanelDead.h"
#include "ui/PanelFade.h"
#include "ui/PanelRandomWeapon.h"
#include "ui/PanelResult.h"
#include "ui/PanelSkin.h"
#include "ui/PanelUI.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelWeapon.h"
#include "ui/UIManager.h"

namespace game {

KNOCKOUT_COMPONENT(GameManager);

using engine::Routine;
using engine::Vector3;

namespace {

// Null until the store exists. The code that runs after OnWaitingData uses it without a check, so
// none of it may be called earlier.
DataManager* data() { return DataManager::instance.get(); }

// The run's figures in the headless summary: the stored stage and coins, and the stages cleared and
// deaths of this application run.
struct RunFigures {
    int stagesCleared = 0;
    int deaths = 0;
};
// A function-local static outlives the scene, so the counts go on when the play scene is loaded
// again.
RunFigures& figures() {
    static RunFigures f;
    return f;
}

const char* modeName(PlayData::GameMode mode) { return mode == PlayData::GameMode::TimeAttack ? "timeattack" : "stage"; }


// Command-line start options (--stage, --mode) apply once per application run.
void applyStartOptions() {
    static bool applied = false;
    // Without a store the call returns before the mark is set, so the options are not used up and
    // a later call can still apply them.
    if (applied || !data()) return;
    applied = true;
    // A missing, zero or negative stage starts no session, and a mode other than "timeattack"
    // leaves the current game mode as it is.
    if (const int stage = engine::Settings::getInt("stage", 0); stage > 0) data()->startSessionAt(stage);
    if (engine::Settings::get("mode") == "timeattack") PlayData::gameMode = PlayData::GameMode::TimeAttack;
}

}  // namespace

void GameManager::reflect(engine::Reflector<GameManager>& r) {
    r.field("isTest", &GameManager::isTest)
        .field("uiManager", &GameManager::uiManager)
        .field("player", &GameManager::player)
        .field("cam", &GameManager::cam)
        .field("skinChanger", &GameManager::skinChanger)
        .field("weaponChanger", &GameManager::weaponChanger)
        .field("testStage", &GameManager::testStage)
        .field("stageName", &GameManager::stageName)
        .method("stageFinish", &GameManager::stageFinish)
        .method("nextStage", &GameManager::nextStage);
}

// The tests run in order, so each upper bound starts the next range: 20 gives "levels", 21 gives
// "levels2", 70 gives "levels4". The test for 101 and above has to stand before the last return,
// which is left with 71 to 100.
std::string GameManager::getBundleName(int stageNameIndex) {
    if (stageNameIndex <= 20) return "levels";
    if (stageNameIndex <= 30) return "levels2";
    if (stageNameIndex <= 50) return "levels3";
    if (stageNameIndex <= 70) return "levels4";
    if (stageNameIndex >= 101) return "b";
    return "levels5";
}

// The last one to awake takes the place, unlike DataManager, where the first one stays.
void GameManager::awake() { instance = this; }

// The mode is set before the store is checked, so it is reported even without one. The coins come
// from the store's member, not from a fresh read, so the callback init must have run for them to
// be right. A missing collection panel counts as 0 unlocked.
void GameManager::reportProgress() {
    engine::RunSummary::set("mode", modeName(PlayData::gameMode));
    if (!data()) return;
    engine::RunSummary::set("stage", data()->getStage());
    engine::RunSummary::set("coins", data()->coin);
    engine::RunSummary::set("stagesCleared", figures().stagesCleared);
    engine::RunSummary::set("deaths", figures().deaths);
    engine::RunSummary::set("skin", data()->getSkin());
    engine::RunSummary::set("weapon", data()->getWeapon());
    const UIManager* ui = UIManager::instance.get();
    engine::RunSummary::set("skinsUnlocked", ui && ui->panelSkin ? ui->panelSkin->unlockCount : 0);
    engine::RunSummary::set("weaponsUnlocked", ui && ui->panelWeapon ? ui->panelWeapon->unlockCount : 0);
}

void GameManager::start() { startRoutine("OnWaitingData", OnWaitingData()); }

// Returns the stage being played: during a session that is the session's number, not the one in
// the store. Without a store it is 0.
int GameManager::storedStage() const { return data() ? data()->getStage() : 0; }

// ---- start-up ------------------------------------------------------------------------------------

// The play scene runs on the persistent services that the loading scene creates. Started on its own
// from the command line (`--scene Play`), it goes through the loading scene first, which comes
// straight back once they are ready. Otherwise it waits for the services, however long.
bool GameManager::startThroughLoading() {
    if (engine::Settings::get(kStartSceneSetting) != "Play") return false;
    // Cleared before leaving, so that the test above fails when Play comes back and the detour is
    // made once. On a false return the caller goes on to wait for the store.
    engine::Settings::set(kStartSceneSetting, "");
    if (!engine::SceneManager::hasScene(kLoadingScene)) {
        engine::logError("Play cannot start: it needs the services of the loading scene, and there is no scene \"{}\"",
                         kLoadingScene);
        return false;
    }
    engine::logInfo("Play: no progress store yet; the loading scene \"{}\" runs first and comes back", kLoadingScene);
    // Has to be set before the scene change, as it names the scene to return to.
    engine::Settings::set(kAfterLoadingSetting, "Play");
    scene()->loadScene(kLoadingScene);
    return true;
}

Routine GameManager::OnWaitingData() {
    if (!DataManager::instance && startThroughLoading()) co_return;
    while (!DataManager::instance) co_await engine::nextFrame();
    // The order matters: the first-run values must be in place before the start options and the
    // settings are read, and the start stage must be set before gameInit asks for the stage to
    // build.
    data()->init();
    applyStartOptions();
    applyStoredSettings();

    while (!PrimaryAds::instance) co_await engine::nextFrame();
    PrimaryAds::instance->init();
    while (!SecondaryAds::instance) co_await engine::nextFrame();
    SecondaryAds::instance->init();
    // Both ad managers must exist by now, since bindRewards uses their instances without a check.
    bindRewards();

    gameInit();
}

void GameManager::applyStoredSettings() {
    if (SoundManager::instance) SoundManager::instance->setVolume(data()->getSound() ? 1.0f : 0.0f);
    if (VibManager::instance) VibManager::instance->isOn = data()->getHaptic();
}

void GameManager::bindRewards() {
    // The ad managers outlive this scene: each callback looks the panels up when the video ends and
    // skips a reward that arrives after the scene has gone or whose panel the scene lacks.
    engine::Ref<GameManager> self(this);
    auto ui = [self]() -> UIManager* { return self && self->uiManager ? self->uiManager.get() : nullptr; };
    // Each slot starts as an empty function, so a slot that gets no reward below can still be
    // called without harm.
    std::vector<std::function<void()>> rewards(rewardSlotCount, [] {});
    rewards[Revive] = [ui] { if (UIManager* u = ui(); u && u->panelDead) u->panelDead->revive(); };
    rewards[ReviveAttack] = [ui] { if (UIManager* u = ui(); u && u->panelDead) u->panelDead->reviveAttack(); };
    rewards[ReviveDefense] = [ui] { if (UIManager* u = ui(); u && u->panelDead) u->panelDead->reviveDefense(); };
    rewards[RandomWeapon] = [ui] { if (UIManager* u = ui(); u && u->panelRandomWeapon) u->panelRandomWeapon->getWeapon(); };
    rewards[AttackUp] = [ui] { if (UIManager* u = ui(); u && u->panleUpgrade) u->panleUpgrade->upgradeAttackAds(); };
    rewards[DefenseUp] = [ui] { if (UIManager* u = ui(); u && u->panleUpgrade) u->panleUpgrade->upgradeDefenseAds(); };
    rewards[XTen] = [ui] { if (UIManager* u = ui(); u && u->panelResult) u->panelResult->xTen(); };
    auto& primary = PrimaryAds::instance->rewardAdInfo;
    auto& secondary = SecondaryAds::instance->adInfo;
    if (primary.size() < rewards.size() || secondary.size() < rewards.size())
        engine::logError("the ad managers hold {} and {} reward entries; {} are needed, the missing ones pay nothing",
                         primary.size(), secondary.size(), rewards.size());
    // Both ad managers get the same function at the same index, so a video pays the same reward
    // whichever of them shows it. Their lists must therefore follow the order of the slot
    // constants. A short list is filled as far as it goes: with 5 entries, slots 0 to 4 are bound.
    for (size_t i = 0; i < rewards.size(); ++i) {
        if (i < primary.size()) primary[i].rewardCallback = rewards[i];
        if (i < secondary.size()) secondary[i].cb = rewards[i];
    }
}

// The UI comes first, so the screen is black while the rest is set up. The player comes before the
// level because placing him on the stage sets his HP, and the HP bar is connected in OnPlayerInit.
void GameManager::gameInit() {
    OnUIInit();
    OnPlayerInit();
    OnLevelInit();
}

void GameManager::OnUIInit() {
    if (uiManager && uiManager->panelFade) uiManager->panelFade->black();
    engine::Ref<PanelUI> hud = uiManager ? uiManager->panelUI : engine::Ref<PanelUI>();
    // The store outlives this scene, so the callback holds a reference it can test instead of a
    // plain pointer to the HUD. It is called once during this init, with the stored coins.
    data()->init([hud](int curCoin) {
        if (hud) hud->setCoin(curCoin);
        engine::RunSummary::set("coins", curCoin);
    });
    reportProgress();
}

PanelUI* GameManager::hud() const { return uiManager ? uiManager->panelUI.get() : nullptr; }

void GameManager::OnPlayerInit() {
    engine::debugLog("OnPlayerInit");
    if (!player) return;
    player->init();
    // The stored upgrade levels go into the stats before the HP is passed on further down.
    if (player->stats) {
        player->stats->setAttackLevel(data()->getAttack());
        player->stats->setDefenseLevel(data()->getDefense());
    }
    engine::Ref<GameManager> self(this);
    player->_delegateWhenDead = [self] {
        if (self) self->OnPlayerDead();
    };
    engine::Ref<PanelUI> panelUI(hud());
    player->_delegateSetHP = [panelUI](float maxHP, float curHP) {
        if (panelUI) panelUI->setHPBar(maxHP, curHP);
    };
    // Comes after the delegate is set, so that this first value can already reach the bar. The
    // combo gauge below keeps the same order: callback first, then the reset to 0.
    if (player->stats) player->setHP(player->stats->curHP);
    if (player->comboPower) {
        engine::Ref<AngerGauge> gauge = panelUI ? panelUI->angerGauge : engine::Ref<AngerGauge>();
        player->comboPower->uiCallback = [gauge](float per, bool ani) {
            if (gauge) gauge->setGauge(per, ani);
        };
        player->comboPower->setValue(0);
    }
    if (skinChanger) skinChanger->changeSkin(data()->getSkin());
    if (weaponChanger) weaponChanger->changeWeapon(data()->getWeapon(), true);
    player->changeState(Character::State::Decision);
    engine::debugLog("OnPlayerInit Done");
}

// ---- the stage -----------------------------------------------------------------------------------

void GameManager::OnLevelInit() {
    engine::debugLog("OnStageInit");
    // Read once, so that the locks, the stage, the report and the HUD agree on one number. After a
    // win it is already the next stage, because OnStageFinish advances it before calling here.
    const int n = storedStage();
    if (uiManager && uiManager->panelFade) uiManager->panelFade->black();
    checkCollections(n);
    if (PanelUI* panelUI = hud()) panelUI->initHud(PlayData::gameMode);
    // The old stage goes before the new one is built, and the reference is emptied so that a
    // failed build leaves no pointer to a destroyed stage.
    if (curStage) {
        scene()->destroy(curStage->gameObject());
        curStage.reset();
    }
    // The steps below use curStage without a check, so they must not run when no stage was built.
    if (!buildStage(n)) return;

    engine::Ref<PanelUI> panelUI(hud());
    curStage->_delegateSetStageGauge = [panelUI](float per) {
        if (panelUI) panelUI->setStageGauge(per);
    };
    placePlayer();
    if (PlayData::gameMode == PlayData::GameMode::Stage)
        StageReport::stageStarted(n, *curStage, data()->getAttack(), data()->getDefense());
    if (PanelUI* h = hud()) h->setStage(n);
    // Opened only after the stage is built, the player placed and the HUD filled, so that the
    // set-up stays hidden behind the black screen.
    if (uiManager && uiManager->panelFade) uiManager->panelFade->open();
    // These are the coins of one stage, which the result panel is opened with, so the count starts
    // again here.
    PlayData::takenCoin = 0;
    reportProgress();
    engine::debugLog("OnStageInit Done");
}

// Picks a template, from the test stage, the time-attack level or the stage list, and puts a copy
// of it into the scene. True means that curStage is set and initialised; on false it is empty.
bool GameManager::buildStage(int n) {
    engine::GameObject* prototype = nullptr;
    engine::GameObject* test = editorTestStage();
    // The requested test file could not be used and the application has been told to quit; no
    // other stage is built in the meantime.
    if (!test && engine::Device::isEditor() && !engine::Settings::get("testStage").empty()) return false;
    if (test) {
        prototype = test;
        lastTemplateIndex_ = n;
        lastBundleName_.clear();
        lastTemplateName_ = test->name;
    } else {
        std::string archive, name;
        if (PlayData::gameMode == PlayData::GameMode::TimeAttack) {
            archive = "speciallevel";
            name = "TimeAttackLevel";
            lastTemplateIndex_ = 0;
        } else {
            // Stages up to lastTemplateStage use the template of their own number; later ones draw
            // one at random, anew at each set-up. The upper bound of range is exclusive, hence the
            // + 1. The stage itself is still initialised with n, so it keeps its own number on a
            // borrowed template.
            const int index = n <= lastTemplateStage ? n : engine::Random::range(firstRandomTemplate, lastTemplateStage + 1);
            archive = getBundleName(index);
            // An index outside the list gives an empty name instead of a read past its end.
            name = index >= 0 && index < static_cast<int>(stageName.size()) ? stageName[static_cast<size_t>(index)] : "";
            lastTemplateIndex_ = index;
        }
        lastBundleName_ = archive;
        lastTemplateName_ = name;
        prototype = loadTemplate(archive, name);
        // Only stage mode has other templates to fall back on; in time attack a failed load ends
        // the set-up.
        if (!prototype && PlayData::gameMode == PlayData::GameMode::Stage) prototype = loadStandIn(n);
        if (!prototype) return false;
    }
    engine::GameObject* copy = scene()->instantiate(*prototype, Vector3(0.0f), engine::Quaternion(1, 0, 0, 0));
    curStage = copy->getComponent<Stage>();
    if (!curStage) {
        engine::logError("the stage template \"{}\" has no Stage component", lastTemplateName_);
        // The copy is already in the scene, so it has to be removed again when it cannot serve as
        // a stage.
        scene()->destroy(copy);
        return false;
    }
    curStage->init(this, n);
    prepareNextStage(n);
    return true;
}

// The stage after this one is the one most likely played next: its navigation mesh is built ahead
// on a worker, and taken when that stage is set up if its geometry is the template's.
void GameManager::prepareNextStage(int n) {
    // From lastTemplateStage on, the next template is drawn at random and cannot be known yet. A
    // negative n is refused so that the index below cannot be negative.
    if (PlayData::gameMode != PlayData::GameMode::Stage || editorTestStage() || n < 0 || n >= lastTemplateStage) return;
    const int next = n + 1;
    if (next >= static_cast<int>(stageName.size()) || stageName[static_cast<size_t>(next)].empty()) return;
    std::string error;
    std::unique_ptr<engine::Archive> archive = engine::Archive::open(getBundleName(next), error);
    // A template that cannot be read is reported when its stage is built.
    engine::GameObject* prototype = archive ? archive->loadCached(stageName[static_cast<size_t>(next)], error) : nullptr;
    if (engine::NavMesh* mesh = prototype ? prototype->getComponent<engine::NavMesh>() : nullptr) mesh->prepare();
}

// Both panels are given the stage number for their locks before either looks for new entries.
void GameManager::checkCollections(int n) {
    if (!uiManager) return;
    if (uiManager->panelSkin) uiManager->panelSkin->checkLock(n);
    if (uiManager->panelWeapon) uiManager->panelWeapon->checkLock(n);
    if (uiManager->panelSkin) uiManager->panelSkin->checkNew();
    if (uiManager->panelWeapon) uiManager->panelWeapon->checkNew();
}

// The panel is reached by a message name, so the compiler does not notice if the receiver's method
// is renamed. The number tells it the outcome: 1 for success, 0 for defeat.
void GameManager::showTimeAttackResult(bool success) {
    PanelUI* h = hud();
    if (h && h->panelTimeAttack) h->panelTimeAttack->sendMessage("showResult", "", success ? 1 : 0);
}

engine::GameObject* GameManager::loadTemplate(const std::string& archiveName, const std::string& name) {
    std::string error;
    std::unique_ptr<engine::Archive> archive = engine::Archive::open(archiveName, error);
    // The archive object is gone when this function returns, while the template is still used by
    // the caller. The pointer therefore relies on the cache, not the archive, keeping the template
    // alive.
    engine::GameObject* prototype = archive ? archive->loadCached(name, error) : nullptr;
    if (!prototype) {
        engine::logLine(engine::LogLevel::Error, assetBundleError);
        engine::logLine(engine::LogLevel::Error, "stage template \"" + name + "\" of archive \"" + archiveName + "\": " + error);
    }
    return prototype;
}

// A stage whose template cannot be loaded would leave the player on a black screen at every start:
// play a random intact template instead, as stages above the last template do.
engine::GameObject* GameManager::loadStandIn(int n) {
    std::vector<int> candidates;
    // Leaves out the template that has just failed and the list entries without a name.
    for (int i = firstRandomTemplate; i <= lastTemplateStage; ++i)
        if (i != lastTemplateIndex_ && i < static_cast<int>(stageName.size()) && !stageName[static_cast<size_t>(i)].empty())
            candidates.push_back(i);
    // Shuffles from the back: with three candidates, slot 2 is swapped with one of slots 0 to 2,
    // then slot 1 with one of 0 and 1. Going through a shuffled list tries each template at most
    // once, so the search ends even when none can be loaded.
    for (size_t i = candidates.size(); i > 1; --i)
        std::swap(candidates[i - 1], candidates[static_cast<size_t>(engine::Random::range(0, static_cast<int>(i)))]);
    const std::string failed = lastTemplateName_;
    for (int index : candidates) {
        const std::string archive = getBundleName(index);
        const std::string& name = stageName[static_cast<size_t>(index)];
        std::string error;
        std::unique_ptr<engine::Archive> file = engine::Archive::open(archive, error);
        engine::GameObject* prototype = file ? file->loadCached(name, error) : nullptr;
        if (!prototype) continue;
        engine::logWarn("stage {}: template \"{}\" cannot be used; playing the random template \"{}\" of \"{}\" instead",
                        n, failed, name, archive);
        // Overwrites what buildStage noted, so that the fields name the template really played and
        // not the failed one.
        lastTemplateIndex_ = index;
        lastBundleName_ = archive;
        lastTemplateName_ = name;
        return prototype;
    }
    engine::logError("stage {}: no intact stage template is left to play", n);
    return nullptr;
}

// A test stage that is already set wins over the setting. The file's template is kept in
// testStage, so the file is read once although this is called several times per stage. Outside the
// editor the result is null and the normal stages are played.
engine::GameObject* GameManager::editorTestStage() {
    if (!engine::Device::isEditor()) return nullptr;
    if (testStage) return testStage.get();
    const std::string file = engine::Settings::get("testStage");
    if (file.empty()) return nullptr;
    std::string error;
    engine::GameObject* prototype = nullptr;
    if (std::ifstream in(file); in) {
        std::stringstream text;
        text << in.rdbuf();
        prototype = engine::TemplateStore::addFromText("test-stage:" + file, text.str(), &error);
    } else {
        error = "cannot read the file";
    }
    if (!prototype) {
        // The run was asked to play this file: playing the stored stage instead would hide the fault.
        engine::logError("--test-stage {}: {}", file, error);
        std::cerr << "error: --test-stage " << file << ": " << error << "\n";
        engine::Device::quitWithError(3);
    }
    testStage = prototype;
    return prototype;
}

// Used at each stage start: the player gets full HP, and the stage's start position and direction.
// Without a start point he stays where he is.
void GameManager::placePlayer() {
    if (!player) return;
    if (player->stats) player->setHP(player->stats->maxHP);
    if (curStage && curStage->startPos) {
        const engine::Transform& start = curStage->startPos->transform();
        player->transform().setPosition(start.position());
        player->eyeDir = start.forward();
    }
    player->changeState(Character::State::Decision);
    if (cam) {
        // Any event view is ended first, then the camera is moved to the player's new place.
        cam->eventFinish();
        cam->setPosition(player->transform().position());
    }
}

void GameManager::OnPlayerDead() {
    // Counted before reportProgress, so that the summary includes this death.
    ++figures().deaths;
    if (PlayData::gameMode == PlayData::GameMode::Stage) StageReport::playerDied(storedStage());
    reportProgress();
    if (!uiManager) return;
    // Time attack shows its result window and returns, so the defeat panel with its revive offers
    // belongs to stage mode alone.
    if (PlayData::gameMode == PlayData::GameMode::TimeAttack) {
        showTimeAttackResult(false);
        return;
    }
    if (uiManager->panelDead) uiManager->panelDead->panelOpen();
}

// ---- stage won -----------------------------------------------------------------------------------

void GameManager::stageFinish() { startRoutine("OnDanceScene", OnDanceScene()); }

Routine GameManager::OnDanceScene() {
    const int n = storedStage();
    if (PlayData::gameMode == PlayData::GameMode::Stage) StageReport::stageCleared(n, scene()->clock().time);
    // A random weapon lasts until the win: the stored one is put back and the flag cleared, and a
    // frame passes before the dance begins.
    if (PlayData::isRandomWeapon) {
        if (weaponChanger) weaponChanger->changeWeapon(data()->getWeapon(), true);
        PlayData::isRandomWeapon = false;
        co_await engine::nextFrame();
    }
    if (player) {
        player->moveEnable = false;
        player->stop();
        player->changeState(Character::State::Dancing);
        const Vector3 p = player->transform().position();
        // The mesh can be turned differently from the player object, so its direction is
        // preferred. The second point passed to the camera lies 4 units ahead and 1.5 up: for a
        // player at (2, 0, 3) facing +z it is (2, 1.5, 7).
        const Vector3 f = player->mesh ? player->mesh->transform().forward() : player->transform().forward();
        if (cam) cam->danceShot(p, p + f * 4.0f + Vector3(0, 1.5f, 0));
    }
    if (PlayData::gameMode == PlayData::GameMode::TimeAttack) {
        showTimeAttackResult(true);
    } else {
        if (GxLeaderboard::instance) GxLeaderboard::instance->scoreUpdate("level", static_cast<int64_t>(n));
        if (uiManager && uiManager->panelResult) uiManager->panelResult->panelOpen(PlayData::takenCoin);
    }
    if (GxAnalytics::instance) GxAnalytics::instance->Korvane_clear_stage(n);
}

void GameManager::nextStage() {
    // The continue button and the end of the x10 shower both lead here; a second call while the
    // stage is already being left would advance the stored stage twice.
    if (isRoutineRunning("OnStageFinish")) return;
    if (GxAnalytics::instance) GxAnalytics::instance->Korvane_ad(storedStage());
    // The routine name must stay the same as in the guard above, which finds the running routine
    // by it.
    startRoutine("OnStageFinish", OnStageFinish());
}

Routine GameManager::OnStageFinish() {
    if (uiManager) {
        if (uiManager->panelResult) uiManager->panelResult->panelClose();
        if (PanelUI* h = hud()) h->closeNextWeapon();
        if (uiManager->panelFade) uiManager->panelFade->close();
    }
    // A frame passes before fadeDone is first read, which leaves close() time to begin. Without a
    // fade panel the wait below ends at once.
    co_await engine::nextFrame();
    while (uiManager && uiManager->panelFade && !uiManager->panelFade->fadeDone) co_await engine::nextFrame();
    co_await engine::seconds(1.0);
    // The number advances only behind the closed fade, so a run that ends earlier leaves the stage
    // still to be won. It must happen before OnLevelInit, which reads it: after clearing stage 7,
    // stage 8 is built.
    data()->stageClear();
    ++figures().stagesCleared;
    OnLevelInit();
}

}  // namespace game

#include "flow/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/PowerCharge.h"
#include "engine/core/Settings.h"
#include "engine/device/Runner.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/vendor/VideoOverlay.h"
#include "engine/vendor/VideoPresenter.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiSystem.h"
#include "flow/GameManager.h"
#include "stage/Area.h"
#include "stage/FinishFlag.h"
#include "stage/GoldBox.h"
#include "stage/RewardArea.h"
#include "stage/Stage.h"
#include "ui/PanelDead.h"
#include "ui/PanelResult.h"
#include "ui/PanelTimeAttack.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelWeapon.h"
#include "ui/UIManager.h"

namespace game {

using engine::Vector2;
using engine::Vector3;
using State = Character::State;

namespace {

const bool installed = [] {
    engine::Runner::addSceneSetup([](engine::Scene& scene, const engine::RunOptions&) { AutoPlayer::installIfAsked(scene); });
    return true;
}();

Vector3 flat(Vector3 v) {
    v.y = 0;
    return v;
}

bool visible(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

bool alive(const Enemy& e) {
    return visible(&e) && !e.isDead && e.curState != State::DeadDown && e.curState != State::Dead;
}

// The button on a widget's object, when it can be pressed.
engine::Button* pressable(engine::RectTransform* widget) {
    if (!visible(widget)) return nullptr;
    auto* button = widget->gameObject()->getComponent<engine::Button>();
    return button && button->isInteractable() && button->isActiveAndEnabled() ? button : nullptr;
}

}  // namespace

AutoPlayer::AutoPlayer(engine::Scene& scene) : scene_(scene), finger_(scene.system<engine::InputSystem>(), 7) {}

void AutoPlayer::installIfAsked(engine::Scene& scene) {
    if (engine::Settings::get("autoplay") == "1") scene.system<AutoPlayer>();
}

void AutoPlayer::onSceneLoaded(engine::Scene&) {
    if (finger_.down()) finger_.release();
    lastTap_ = frame_;
    weaponsSeen_ = false;
    weaponVideoFrame_ = 0;
    scrollStep_ = 0;
}

void AutoPlayer::onInput(engine::Scene& scene) {
    ++frame_;
    // Outside the play scene the bot taps through the loading screen (whose display figure cannot
    // move); another scene with a steerable player of its own (the combat sandbox) is fought like
    // the play scene.
    const Player* player = Player::instance.get();
    const bool steerable = player && player->moveEnable && visible(player);
    if (scene.sceneName() != "Play" && !steerable) {
        playLoading();
        return;
    }
    if (engine::vendor::VideoOverlay::instance().active()) {
        lastVideoFrame_ = frame_;
        watchVideo(scene);
        return;
    }
    if (playPanels()) return;
    fight();
}

// ---- interface -----------------------------------------------------------------------------------

// Headless videos close themselves at the end; in a window the bot taps the close button once it
// shows, as a player would.
void AutoPlayer::watchVideo(engine::Scene& scene) {
    activity_ = "watching";
    const auto* presenter = scene.findSystem<engine::vendor::VideoPresenter>();
    engine::RectTransform* close = presenter ? presenter->videoCloseButton() : nullptr;
    if (!close || !pressable(close)) {
        lift();
        return;
    }
    tapWidget(close);
}

bool AutoPlayer::tapReady() const { return frame_ - lastTap_ >= static_cast<uint64_t>(tapInterval); }

bool AutoPlayer::tapWidget(engine::RectTransform* widget) {
    if (!pressable(widget)) return false;
    if (finger_.down()) {
        finger_.release();
        return true;
    }
    if (!tapReady()) return true;
    finger_.tap(widget->worldCenter());
    lastTap_ = frame_;
    return true;
}

void AutoPlayer::lift() {
    if (finger_.down()) finger_.release();
}

void AutoPlayer::playLoading() {
    activity_ = "loading";
    if (finger_.down() || !tapReady()) return;
    finger_.tap(Vector2(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f));
    lastTap_ = frame_;
}

bool AutoPlayer::playPanels() {
    return playResult() || playTimeAttack() || playDefeat() || playRate() || playOption() || playTutor() ||
           playCollection() || playRandomWeapon() || playUpgrade();
}

bool AutoPlayer::playResult() {
    UIManager* ui = UIManager::instance.get();
    PanelResult* result = ui ? ui->panelResult.get() : nullptr;
    if (!visible(result)) {
        resultSeenFrame_ = 0;
        return false;
    }
    activity_ = "result";
    if (resultSeenFrame_ == 0) {
        resultSeenFrame_ = frame_;
        videoAsked_ = false;
        lift();
        return true;
    }
    // A video for ten times the coins when the networks may fill; continue otherwise, or when no
    // video came within two seconds.
    const bool adsPossible = engine::Settings::get("ads", "always") != "never";
    if (adsPossible && !videoAsked_ && tapWidget(result->btnXten.get())) {
        if (!finger_.down() && lastTap_ == frame_) videoAsked_ = true;
        return true;
    }
    if (videoAsked_ && frame_ - resultSeenFrame_ < 150) return true;
    tapWidget(result->btnNo.get());
    return true;
}

// The tactics' own look-ups walk the scene, so they are asked only while their panel shows.
bool AutoPlayer::playUpgrade() {
    UIManager* ui = UIManager::instance.get();
    if (!ui || !visible(ui->panleUpgrade.get())) return false;
    const BotPanelTactics::Move move = BotPanelTactics::onUpgrade(scene_, !weaponsSeen_);
    if (move.action == BotPanelTactics::Action::None) return false;
    activity_ = "upgrade";
    if (move.action == BotPanelTactics::Action::Tap) tapWidget(move.widget);
    return true;
}

bool AutoPlayer::playCollection() {
    const BotPanelTactics::Move move = BotPanelTactics::onCollection(scene_);
    if (move.action == BotPanelTactics::Action::None) {
        if (scrollStep_ > 0) lift();
        scrollStep_ = 0;
        return false;
    }
    activity_ = "collection";
    const UIManager* ui = UIManager::instance.get();
    if (ui && visible(ui->panelWeapon.get())) weaponsSeen_ = true;
    if (move.action == BotPanelTactics::Action::Scroll && move.widget) {
        scroll(*move.widget, move.scrollUp);
        return true;
    }
    if (scrollStep_ > 0) {
        // Let the list settle before pressing an entry of it.
        lift();
        scrollStep_ = 0;
        lastTap_ = frame_;
        return true;
    }
    if (move.action == BotPanelTactics::Action::Tap) tapWidget(move.widget);
    return true;
}

// One drag of a third of the view's height through the middle of the view, in twelve moves.
void AutoPlayer::scroll(engine::RectTransform& view, bool up) {
    constexpr int moves = 12;
    const auto corners = view.worldCorners();
    const Vector2 axis = (corners[1] - corners[0]) * (up ? 1.0f : -1.0f) / 3.0f;
    const Vector2 from = view.worldCenter() - axis * 0.5f;
    if (scrollStep_ == 0) {
        if (finger_.down()) finger_.release();
        if (!tapReady()) return;
        finger_.press(from);
        scrollStep_ = 1;
        return;
    }
    if (scrollStep_ <= moves) {
        finger_.moveTo(from + axis * (static_cast<float>(scrollStep_) / moves));
        ++scrollStep_;
        return;
    }
    finger_.release();
    lastTap_ = frame_;
    scrollStep_ = 0;
}

// The offer is taken when the networks may fill; the bot closes it when they never do, or when no
// video came within two and a half seconds of asking.
bool AutoPlayer::playRandomWeapon() {
    const bool adsPossible = engine::Settings::get("ads", "always") != "never";
    const bool waiting = weaponVideoFrame_ != 0 && frame_ - std::max(weaponVideoFrame_, lastVideoFrame_) < 150;
    const bool takeOffer = adsPossible && weaponVideoFrame_ == 0;
    const BotPanelTactics::Move move = BotPanelTactics::onRandomWeapon(scene_, takeOffer);
    if (move.action == BotPanelTactics::Action::None) {
        weaponVideoFrame_ = 0;
        return false;
    }
    activity_ = "random weapon";
    if (move.action != BotPanelTactics::Action::Tap || waiting) {
        lift();
        return true;
    }
    const uint64_t tapsBefore = lastTap_;
    tapWidget(move.widget);
    if (takeOffer && lastTap_ != tapsBefore) weaponVideoFrame_ = frame_;
    return true;
}

bool AutoPlayer::playDefeat() {
    UIManager* ui = UIManager::instance.get();
    if (!ui || !visible(ui->panelDead.get())) return false;
    return follow(BotPanelTactics::onDefeat(scene_), "defeat");
}

bool AutoPlayer::playRate() {
    UIManager* ui = UIManager::instance.get();
    if (!ui || !visible(ui->panelRate.get())) return false;
    return follow(BotPanelTactics::onRate(scene_), "rating");
}

bool AutoPlayer::playOption() {
    UIManager* ui = UIManager::instance.get();
    if (!ui || !visible(ui->panelOption.get())) return false;
    return follow(BotPanelTactics::onOption(scene_), "options");
}

bool AutoPlayer::playTutor() {
    UIManager* ui = UIManager::instance.get();
    if (!ui || !visible(ui->panelTutor.get())) return false;
    return follow(BotPanelTactics::onTutor(scene_), "tutorial");
}

bool AutoPlayer::follow(const BotPanelTactics::Move& move, const char* activity) {
    if (move.action == BotPanelTactics::Action::None) return false;
    activity_ = activity;
    if (move.action == BotPanelTactics::Action::Tap)
        tapWidget(move.widget);
    else
        lift();
    return true;
}

bool AutoPlayer::playTimeAttack() {
    UIManager* ui = UIManager::instance.get();
    PanelUI* hud = ui ? ui->panelUI.get() : nullptr;
    engine::GameObject* screen = hud ? hud->panelTimeAttack.get() : nullptr;
    const PanelTimeAttack* panel = screen ? screen->getComponent<PanelTimeAttack>() : nullptr;
    if (!panel || !panel->resultMenu || !panel->resultMenu->activeInHierarchy()) {
        timeAttackResultFrame_ = 0;
        return false;
    }
    activity_ = "time attack result";
    if (timeAttackResultFrame_ == 0) {
        timeAttackResultFrame_ = frame_;
        lift();
    }
    if (frame_ - timeAttackResultFrame_ < static_cast<uint64_t>(resultReadFrames)) return true;
    const bool restart = engine::Settings::getInt("seed", 0) % 2 == 0;
    const BotPanelTactics::Move move = BotPanelTactics::onTimeAttack(scene_, restart);
    if (move.action == BotPanelTactics::Action::Tap) tapWidget(move.widget);
    return true;
}

// ---- fighting ------------------------------------------------------------------------------------

Vector2 AutoPlayer::dragOrigin() const {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    for (const Vector2 candidate : {Vector2(w * 0.5f, h * 0.35f), Vector2(w * 0.5f, h * 0.55f), Vector2(w * 0.3f, h * 0.45f)})
        if (!engine::EventSystem::isPointerOverUI(candidate)) return candidate;
    return Vector2(w * 0.5f, h * 0.35f);
}

AutoPlayer::Target AutoPlayer::chooseTarget(const Player& player) const {
    Stage* stage = GameManager::instance ? GameManager::instance->curStage.get() : nullptr;
    if (!stage) return nearestEnemy(player, scene_.findComponents<Enemy>());
    // The gold box wins once it is showing: it opens only to a knock-down blow, so charge for it.
    if (stage->rewardArea && visible(stage->rewardArea.get()))
        if (GoldBox* box = stage->rewardArea->gb.get(); visible(box) && !box->done)
            return Target{flat(box->transform().position()), true, true, !box->fallDone};
    // The finish flag shows once the time-attack stage is cleared: run into it.
    if (FinishFlag* flag = stage->finishFlag.get(); visible(flag) && !flag->done)
        return Target{flat(flag->transform().position()), true, false, false, true};
    candidates_.clear();
    for (const auto& area : stage->areaList)
        if (area)
            for (const auto& ref : area->enemyList)
                if (Enemy* e = ref.get()) candidates_.push_back(e);
    return nearestEnemy(player, candidates_);
}

AutoPlayer::Target AutoPlayer::nearestEnemy(const Player& player, const std::vector<Enemy*>& enemies) const {
    Target best;
    const Vector3 me = flat(player.transform().position());
    float bestDistance = std::numeric_limits<float>::max();
    for (Enemy* e : enemies) {
        if (!alive(*e)) continue;
        const Vector3 at = flat(e->transform().position());
        const float d = glm::length(at - me);
        if (d < bestDistance) {
            bestDistance = d;
            best = Target{at, true, false, false};
        }
    }
    return best;
}

void AutoPlayer::fight() {
    Player* player = Player::instance.get();
    if (!player || !visible(player) || !player->moveEnable) {
        activity_ = "waiting";
        lift();
        return;
    }
    const State state = player->curState;
    if (state != State::Decision && state != State::Attack) {
        activity_ = "recovering";
        return;  // a release while staggered does not attack; keep the finger as it is
    }
    const Target target = chooseTarget(*player);
    if (!target.valid) {
        activity_ = "searching";
        lift();
        return;
    }
    const Vector3 me = flat(player->transform().position());
    const Vector3 toTarget = target.position - me;
    const float distance = glm::length(toTarget);
    const Vector3 direction = distance > 0 ? toTarget / distance : Vector3(0, 0, 1);
    const bool charged = player->powerCharge && player->powerCharge->isFull;
    if (target.touch) {
        activity_ = "running to the finish";
        steerTowards(unstick(*player, direction), false);
        return;
    }
    if (distance <= strikeReach && target.wait) {
        activity_ = "waiting for the box";
        holdStill();
        return;
    }
    // Charge on the way (the next blow lands harder); at the box the charge is a must.
    const bool wantsCharge = player->powerCharge && !charged;
    if (distance > strikeReach || (target.needsPower && wantsCharge)) {
        activity_ = distance > strikeReach ? "walking" : "charging";
        steerTowards(distance > strikeReach ? unstick(*player, direction) : direction, wantsCharge);
        return;
    }
    strike(*player, direction);
}

Vector3 AutoPlayer::unstick(const Player& player, Vector3 direction) {
    const Vector3 me = flat(player.transform().position());
    if (frame_ < sidestepUntil_) {
        const Vector3 side(-direction.z * sidestepSign_, 0, direction.x * sidestepSign_);
        return engine::normalizedOrZero(direction * 0.3f + side);
    }
    if (frame_ - lastCheckFrame_ >= 60) {
        if (lastCheckFrame_ != 0 && glm::length(me - lastCheckPos_) < 0.4f) {
            sidestepUntil_ = frame_ + 45;
            sidestepSign_ = -sidestepSign_;
        }
        lastCheckPos_ = me;
        lastCheckFrame_ = frame_;
    }
    return direction;
}

void AutoPlayer::press() {
    pressOrigin_ = dragOrigin();
    finger_.press(pressOrigin_);
    aimed_ = false;
}

// Dragging back to the origin stops the fighter without lifting the finger (which would attack).
void AutoPlayer::holdStill() {
    if (finger_.down() && finger_.position() != pressOrigin_) finger_.moveTo(pressOrigin_);
}

void AutoPlayer::steerTowards(Vector3 direction, bool charge) {
    if (!finger_.down()) {
        press();
        return;
    }
    // While charging, a slightly different length each frame keeps the touch moving without turning;
    // otherwise the finger only moves when the direction changes (a resting finger keeps running).
    const Vector2 dir(direction.x, direction.z);
    const bool turned = !aimed_ || glm::dot(dir, lastDragDir_) < kTurnCosine;
    if (!charge && !turned) return;
    alternate_ = !alternate_;
    const float length = dragRadius + (alternate_ ? 2.0f : 0.0f);
    finger_.moveTo(pressOrigin_ + dir * length);
    lastDragDir_ = dir;
    aimed_ = true;
}

void AutoPlayer::strike(const Player& player, Vector3 direction) {
    if (!finger_.down()) {
        // Let the last blow play out before pressing for the next one.
        if (player.curState == State::Attack || frame_ - strikeFrame_ < 10) {
            activity_ = "striking";
            return;
        }
        press();
        activity_ = "aiming";
        return;
    }
    if (!player.isDown) return;  // the press has not reached the player yet
    if (!aimed_) {
        steerTowards(direction, false);  // one short drag turns the fighter to the target
        return;
    }
    activity_ = "striking";
    ++attacks_;
    if (player.powerCharge && player.powerCharge->isFull) ++powerAttacks_;
    finger_.release();
    strikeFrame_ = frame_;
}

}  // namespace game

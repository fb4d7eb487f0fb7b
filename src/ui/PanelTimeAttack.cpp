/*
 * Runs one timed attempt from count-down to result. panelOpen() resets the display, holds the
 * fighter and starts OnStartCountdown(), which at its end sets isGo and frees the fighter. While
 * isGo is set, update() adds frame time to curTime; showResult() clears it and fills the window
 * for success or failure. Only a success passes the time on, through postTime(). The buttons then
 * leave by loading the "Play" scene again, with PlayData carrying the mode across.
 */
#include "ui/PanelTimeAttack.h"

#include <cmath>
#include <cstdio>

#include "combat/Player.h"
#include "engine/animation/Animator.h"
#include "engine/device/Runner.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "flow/PlayData.h"
#include "services/GxLeaderboard.h"
#include "ui/LangType.h"

namespace game {

KNOCKOUT_COMPONENT(PanelTimeAttack);

namespace {

// Filled by position in the tables below, so a new text needs the same place in the struct and in
// both languages.
struct Texts {
    const char* restart;
    const char* levelMode;
    const char* ranking;
    const char* success;
    const char* fail;
    const char* failHint;
};

constexpr Texts korean{"재도전", "스테이지", "순위표", "성공!", "실패!", "공격력을 업그레이드하고 다시 도전해보세요!"};
constexpr Texts english{"RESTART", "LEVEL MODE", "RANKING", "SUCCESS!", "FAIL!",
                        "Upgrade your attack power and challenge again!"};

// The language is asked for at each call and not kept here.
const Texts& texts() { return systemLanguage() == SystemLanguage::Korean ? korean : english; }

// Like the helpers after it, this does nothing when its target is missing, so a scene may leave a
// widget or manager out.
void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->setText(value);
}

void show(engine::GameObject* object, bool on) {
    if (object) object->setActive(on);
}

void setTrigger(engine::GameObject* object, const char* trigger) {
    if (!object) return;
    if (auto* animator = object->getComponent<engine::Animator>()) animator->setTrigger(trigger);
}

void vibShort() {
    if (VibManager::instance) VibManager::instance->vibShort();
}

void stopMusic() {
    if (SoundManager::instance) SoundManager::instance->stopBGM();
}

}  // namespace

void PanelTimeAttack::reflect(engine::Reflector<PanelTimeAttack>& r) {
    r.field("player", &PanelTimeAttack::player)
        .field("textTime", &PanelTimeAttack::textTime)
        .field("textCount", &PanelTimeAttack::textCount)
        .field("curTime", &PanelTimeAttack::curTime)
        .field("isGo", &PanelTimeAttack::isGo)
        .field("resultMenu", &PanelTimeAttack::resultMenu)
        .field("textRe", &PanelTimeAttack::textRe)
        .field("textLevelMode", &PanelTimeAttack::textLevelMode)
        .field("textLeaderboard", &PanelTimeAttack::textLeaderboard)
        .field("textResult", &PanelTimeAttack::textResult)
        .field("textFinalTime", &PanelTimeAttack::textFinalTime)
        .method("panelOpen", &PanelTimeAttack::panelOpen)
        .method("showResult", &PanelTimeAttack::showResult)
        .method("restart", &PanelTimeAttack::restart)
        .method("gotoLevelMode", &PanelTimeAttack::gotoLevelMode)
        .method("showRanking", &PanelTimeAttack::showRanking);
}

std::string PanelTimeAttack::formatTime(double seconds) {
    // Rounding once, before splitting, keeps the parts in agreement: 59.9996 becomes 60000 ms and
    // reads "01:00:00". 83.4567 becomes 83457 ms, which gives 1 minute, 23 seconds and 45
    // hundredths, "01:23:45".
    const long long ms = std::llround(seconds * 1000.0);
    // Hours are dropped, so a run of exactly 3600 seconds reads "00:00:00".
    const long long minutes = ms / 60000 % 60;
    const long long wholeSeconds = ms / 1000 % 60;
    const long long hundredths = ms % 1000 / 10;
    char out[16];
    std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld", minutes, wholeSeconds, hundredths);
    return out;
}

int64_t PanelTimeAttack::score(double seconds, engine::RuntimePlatform platform) {
    // The desktop's games service is the local one, scored as on Android.
    const double perSecond = platform == engine::RuntimePlatform::IPhone ? 100.0 : 1000.0;
    // The cast cuts where formatTime() rounds: 83.4567 seconds scores 83456, or 8345 on iPhone. A
    // score can therefore lie one millisecond below the time the display was made from.
    return static_cast<int64_t>(seconds * perSecond);
}

// The scene sets the fighter; a panel copied in without it finds the scene's own.
Player* PanelTimeAttack::fighter() const { return player ? player.get() : Player::instance.get(); }

// ---- count-down and timer ------------------------------------------------------------------------

void PanelTimeAttack::panelOpen() {
    gameObject()->setActive(true);
    show(resultMenu.get(), false);
    setLabels();
    // Stops update() from counting while the count-down runs, also when the panel is opened again
    // during a run.
    isGo = false;
    curTime = 0;
    show(textTime ? textTime->gameObject() : nullptr, true);
    setText(textTime, formatTime(0));
    show(textCount ? textCount->gameObject() : nullptr, true);
    setText(textCount, "");
    // OnStartCountdown() gives the movement back; if that routine is stopped early, the fighter
    // stays held.
    if (Player* p = fighter()) p->moveEnable = false;
    // Opening again during a count-down starts it over, so two routines never write the same text
    // or free the fighter early.
    stopRoutine("OnStartCountdown");
    startRoutine("OnStartCountdown", OnStartCountdown());
}

void PanelTimeAttack::setLabels() {
    setText(textRe, texts().restart);
    setText(textLevelMode, texts().levelMode);
    setText(textLeaderboard, texts().ranking);
}

void PanelTimeAttack::showCount(const char* text) {
    vibShort();
    setText(textCount, text);
}

engine::Routine PanelTimeAttack::OnStartCountdown() {
    // With half-second steps, "3" appears at 0.5 s, "2" at 1.0, "1" at 1.5 and "GO" at 2.0; the
    // run starts at 2.25.
    co_await engine::seconds(countStepSeconds);
    for (const char* count : {"3", "2", "1"}) {
        showCount(count);
        co_await engine::seconds(countStepSeconds);
    }
    showCount("GO");
    co_await engine::seconds(goSeconds);
    // The timer and the fighter are released in the same step, with no wait between them, so the
    // player neither loses nor gains time.
    isGo = true;
    show(textCount ? textCount->gameObject() : nullptr, false);
    if (Player* p = fighter()) p->moveEnable = true;
}

void PanelTimeAttack::update() {
    if (!isGo) return;
    curTime += engine::Time::deltaTime();
    if (textTime) textTime->setText(formatTime(curTime));
}

// ---- result --------------------------------------------------------------------------------------

void PanelTimeAttack::showResult(bool success) {
    // Cleared first, so that curTime no longer grows while the result is shown.
    isGo = false;
    show(resultMenu.get(), true);
    setTrigger(resultMenu.get(), "scale");
    if (success)
        showSuccess();
    else
        showFailure();
    engine::RunSummary::set("timeAttackResult", success ? "success" : "fail");
    engine::RunSummary::set("timeAttackRuns", static_cast<int64_t>(engine::RunSummary::number("timeAttackRuns")) + 1);
}

void PanelTimeAttack::showFailure() {
    // The hint is a whole sentence in the widget that otherwise holds the time, so it needs the
    // smaller font; showSuccess() sets the large one again.
    if (textFinalTime) textFinalTime->setFontSize(failFontSize);
    setText(textResult, texts().fail);
    setText(textFinalTime, texts().failHint);
    // Removes the time of an earlier successful run, which would otherwise stand next to a "fail"
    // result.
    engine::RunSummary::fields().erase("timeAttackMs");
}

void PanelTimeAttack::showSuccess() {
    if (SoundManager::instance) SoundManager::instance->playBGM();
    setText(textResult, texts().success);
    if (textFinalTime) {
        setTrigger(textFinalTime->gameObject(), "pingpong");
        textFinalTime->setFontSize(finalTimeFontSize);
        // Copies the text on screen, so the final time is exactly the one the player last saw;
        // without that widget it is formatted from curTime.
        textFinalTime->setText(textTime ? textTime->getText() : formatTime(curTime));
    }
    // The result window now shows the time; panelOpen() brings the running one back.
    show(textTime ? textTime->gameObject() : nullptr, false);
    postTime();
}

void PanelTimeAttack::postTime() {
    // Scored as Android on every platform, so the summary is always in milliseconds, while the
    // board gets the running platform's unit.
    const int64_t ms = score(curTime, engine::RuntimePlatform::Android);
    engine::RunSummary::set("timeAttackMs", ms);
    // Tested after the summary is written, so the time is recorded there even without a
    // leaderboard.
    if (!GxLeaderboard::instance) return;
    GxLeaderboard::instance->scoreUpdate(boardName, score(curTime, engine::Device::platform()));
}

// ---- buttons -------------------------------------------------------------------------------------

void PanelTimeAttack::restart() {
    stopMusic();
    // A static value would outlast the scene, so it is cleared before loading. The game mode is
    // left alone, which is what makes this a restart of the same mode.
    PlayData::isRandomWeapon = false;
    scene()->loadScene("Play");
}

void PanelTimeAttack::gotoLevelMode() {
    stopMusic();
    PlayData::isRandomWeapon = false;
    // The one difference from restart(): the reloaded scene finds the stage mode set.
    PlayData::gameMode = PlayData::GameMode::Stage;
    scene()->loadScene("Play");
}

void PanelTimeAttack::showRanking() {
    if (GxLeaderboard::instance) GxLeaderboard::instance->showLeaderboard(boardName);
}

}  // namespace game

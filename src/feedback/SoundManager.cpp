/*
 * Plays effects and music on two sources and fades the music out by a routine; setVolume touches
 * the effects source alone, and playBGM copies that volume to the music.
 */
#include "feedback/SoundManager.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(SoundManager);

void SoundManager::awake() {
    // The duplicate returns before it touches instance, so the first manager stays registered.
    if (instance && instance.get() != this) {
        engine::debugLog("중복 매니저 파괴");
        scene()->destroy(gameObject());
        return;
    }
    instance = this;
    scene()->dontDestroyOnLoad(gameObject());
}

void SoundManager::playOneShot(const SoundInfo& si) {
    if (!si.snd || !audioFx) return;
    audioFx->playOneShot(si.snd, si.vol);
}

void SoundManager::setVolume(float value) {
    if (audioFx) audioFx->setVolume(value);
}

void SoundManager::playBGM() {
    if (!bgm) return;
    // A finished fade leaves the source at 0, so the volume is set anew on each start; with no
    // effects source the music plays silently.
    bgm->setVolume(audioFx ? audioFx->getVolume() : 0.0f);
    bgm->play();
}

void SoundManager::stopBGM() {
    if (bgm) bgm->stop();
}

void SoundManager::bgmFade() {
    if (bgm) startRoutine("OnFadeOut", OnFadeOut(bgm));
}

engine::Routine SoundManager::OnFadeOut(engine::Ref<engine::AudioSource> s) {
    float curVol = 1;
    for (;;) {
        if (!s) co_return;
        curVol = engine::smoothApproach(curVol, 0.0f, vel, 2.0f, engine::Time::deltaTime());
        s->setVolume(curVol);
        // The approach only nears 0, so the fade counts as done below 0.005.
        if (curVol < 0.005f) {
            s->setVolume(0);
            s->stop();
            engine::debugLog("오프닝 뮤직 종료");
            co_await engine::nextFrame();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game

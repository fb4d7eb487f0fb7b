/*
 * Each frame the volume the loop should have is worked out and the audio source is started,
 * stopped or re-levelled to match it.
 */
#include "feedback/StageMusic.h"

#include "engine/scene/GameObject.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(StageMusic);

void StageMusic::awake() {
    if (!source) source = gameObject()->getComponent<engine::AudioSource>();
    if (source) source->loop = true;
}

// Zero means silence and makes update stop the source; with the effects source at 0.5 and volume
// at 0.4 the result is 0.2.
float StageMusic::wantedVolume() const {
    const SoundManager* sm = SoundManager::instance.get();
    if (!sm) return 0;
    // The result music takes over while it plays.
    if (sm->bgm && sm->bgm->isPlaying()) return 0;
    return (sm->audioFx ? sm->audioFx->getVolume() : 1.0f) * volume;
}

void StageMusic::update() {
    if (!source || !source->clip) return;
    const float v = wantedVolume();
    if (v <= 0) {
        if (source->isPlaying()) source->stop();
        return;
    }
    if (!source->isPlaying()) {
        // Set before play, so the loop starts at the right level.
        source->volume = v;
        source->play();
    } else if (source->getVolume() != v) {
        source->setVolume(v);
    }
}

void StageMusic::onDisable() {
    if (source && source->isPlaying()) source->stop();
}

}  // namespace game

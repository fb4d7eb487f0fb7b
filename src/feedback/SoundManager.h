#pragma once
// Every game sound goes through here: effects fired and forgotten on one effects source, the result
// music on a second source. A persistent service: the first one created is `instance` and survives
// scene loads; a later copy logs and destroys its own object.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace game {

class SoundManager : public engine::Component {
public:
    static inline engine::Ref<SoundManager> instance;

    engine::Ref<engine::AudioSource> audioFx;
    engine::Ref<engine::AudioSource> bgm;
    // Smoothing velocity of the music fade, carried from one fade to the next.
    float vel = 0;

    static void reflect(engine::Reflector<SoundManager>& r) {
        r.field("audioFx", &SoundManager::audioFx)
            .field("bgm", &SoundManager::bgm)
            .method("playBGM", &SoundManager::playBGM)
            .method("stopBGM", &SoundManager::stopBGM)
            .method("bgmFade", &SoundManager::bgmFade)
            .method("setVolume", &SoundManager::setVolume);
    }

    void awake() override;

    void playOneShot(const SoundInfo& si);
    // The effects volume (the sound switch: 1 or 0); music already playing keeps its volume.
    void setVolume(float value);
    // Restarts the music at the effects volume.
    void playBGM();
    void stopBGM();
    void bgmFade();

private:
    engine::Routine OnFadeOut(engine::Ref<engine::AudioSource> s);
};

}  // namespace game

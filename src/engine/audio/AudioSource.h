#pragma once
// A source of sound on an object. Effects: playOneShot(clip, volumeScale) fires and forgets, and any
// number of one-shots overlap, each at volume x volumeScale. Music: play() starts `clip` from its
// beginning (looping when `loop`), stop() ends it, setVolume() changes it while it plays.
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;

    static void reflect(Reflector<AudioSource>& r) {
        r.field("clip", &AudioSource::clip)
            .field("volume", &AudioSource::volume)
            .field("loop", &AudioSource::loop)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .method("play", &AudioSource::play)
            .method("stop", &AudioSource::stop);
    }

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    void setVolume(float v);
    float getVolume() const { return volume; }

    void onEnable() override;
    void onDisable() override;

private:
    int voice_ = 0;
};

}  // namespace engine

/*
 * Plays clips through the backend of the scene's AudioSystem. The component remembers one voice,
 * started by play and ended by stop or by being disabled. One-shots start without their voice id
 * being kept, so stop and setVolume do not reach them afterwards.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(AudioSource);

namespace {
AudioBackend* backendOf(const Component& c) {
    Scene* s = c.scene();
    return s ? &s->system<AudioSystem>().backend() : nullptr;
}
}  // namespace

void AudioSource::play() {
    AudioBackend* b = backendOf(*this);
    if (!b || !isActiveAndEnabled()) return;
    // The id is about to be overwritten; without this stop the old voice would play on out of
    // reach.
    if (voice_) b->stop(voice_);
    voice_ = clip ? b->play(clip, std::clamp(volume, 0.0f, 1.0f), loop) : 0;
}

void AudioSource::stop() {
    if (AudioBackend* b = backendOf(*this); b && voice_) b->stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    AudioBackend* b = backendOf(*this);
    return b && voice_ && b->isPlaying(voice_);
}

void AudioSource::playOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    AudioBackend* b = backendOf(*this);
    if (!b || !oneShot || !isActiveAndEnabled()) return;
    // At volume 0.8 and scale 1.5 the product 1.2 is limited to 1.
    b->play(oneShot, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
}

void AudioSource::setVolume(float v) {
    // The field keeps the value as given; the limit to 0..1 applies to what the backend receives.
    volume = v;
    if (AudioBackend* b = backendOf(*this); b && voice_) b->setVolume(voice_, std::clamp(v, 0.0f, 1.0f));
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
